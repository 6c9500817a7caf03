#pragma once
// The header above a table's first row that a user pulls down to ask for a refresh. It
// hangs in the table at negative y, so it shows only in the space the pull opens. The
// screen forwards its table's scroll events; the header moves between its states, keeps
// the top inset while loading and tells its delegate when to refresh.

#include <memory>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/table_view.h"

namespace platform::ui {

enum class PullRefreshState { Normal, Pulling, Loading };

class PullToRefreshHeaderView;

class PullToRefreshHeaderDelegate {
  public:
    // Start a refresh.
    virtual void pullToRefreshDidTrigger(PullToRefreshHeaderView&) = 0;
    // A refresh is under way.
    virtual bool pullToRefreshIsLoading(PullToRefreshHeaderView&) = 0;
    // Seconds since 2001-01-01 00:00 UTC (the RunLoop::absoluteTime() scale).
    virtual double pullToRefreshLastUpdated(PullToRefreshHeaderView&) = 0;

  protected:
    ~PullToRefreshHeaderDelegate() = default;
};

class PullToRefreshHeaderView : public View {
  public:
    static constexpr double kTriggerOffset = 65;  // pull distance that arms a refresh
    static constexpr double kLoadingInset = 60;   // inset kept while loading
    static constexpr double kArrowTurnSeconds = 0.18;
    static constexpr const char* kLastUpdatedKey = "PullToRefreshHeader_LastRefresh";

    explicit PullToRefreshHeaderView(Rect frame);
    const char* kind() const override { return "refresh-header"; }

    void setDelegate(PullToRefreshHeaderDelegate* delegate) { delegate_ = delegate; }
    // The application's "pull for refresh" flag, which the header keeps (may stay nullptr).
    void setPullFlag(bool* flag) { flag_ = flag; }
    PullRefreshState state() const { return state_; }

    // Shows the delegate's time of the last update and stores the text in the settings.
    void refreshLastUpdatedDate();
    void scrollViewDidScroll(TableView& table);
    void scrollViewDidEndDragging(TableView& table);
    void scrollViewDataSourceDidFinishedLoading(TableView& table);

    Label& statusLabel() { return *status_; }
    Label& lastUpdatedLabel() { return *lastUpdated_; }
    ImageView& arrowImage() { return *arrow_; }
    ActivityIndicatorView& spinner() { return *spinner_; }
    // 0 pointing down, 180 when pulling; the host turns the arrow over the given seconds.
    double arrowRotationDegrees() const { return arrowDegrees_; }
    double arrowAnimationSeconds() const { return arrowSeconds_; }

  private:
    void setState(PullRefreshState state);
    void turnArrow(double degrees, double seconds);
    bool delegateIsLoading();
    void setFlag(bool value);

    std::shared_ptr<Label> status_, lastUpdated_;
    std::shared_ptr<ImageView> arrow_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    PullToRefreshHeaderDelegate* delegate_ = nullptr;
    bool* flag_ = nullptr;
    PullRefreshState state_ = PullRefreshState::Normal;
    double arrowDegrees_ = 0;
    double arrowSeconds_ = 0;
};

}  // namespace platform::ui
