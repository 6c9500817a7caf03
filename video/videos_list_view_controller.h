#pragma once
// The subscriber's recorded clips, as a plain list (one row a clip, a row plays it) or a mux
// list (one row a recorded moment, a row opens the four-camera player). The cached list
// shows at once; the fetched one replaces it unless it is the same answer again. Pulling the
// list down, or every 20 s or so while "Auto Update" is on, fetches it again; the trash
// button deletes every clip of the account on the service.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/pull_to_refresh_header_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "service/messages.h"
#include "service/request_slot.h"
#include "service/xml_parser.h"
#include "video/clip_events.h"
#include "video/videos_data.h"

class VideosListViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::PullToRefreshHeaderDelegate,
                                 public platform::ui::AlertViewDelegate,
                                 public service::RequestSlotClient {
  public:
    static constexpr double kAutoUpdateDelay = 20.0;
    // The cycle is armed again this long after data arrives, and after a failure.
    static constexpr double kRearmAfterData = 2.0;
    static constexpr double kRearmAfterFailure = 5.0;

    explicit VideosListViewController(std::string nibName);
    std::string screenName() const override { return "VideosListViewController"; }

    void setIsVideoMuxList(bool mux) { isVideoMuxList = mux; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // A list request, unless one (or a removal) is in flight; `quiet` keeps the busy mark
    // hidden.
    void callWSForVideos(bool mux, bool quiet);
    void loadBufferedList();
    // Any answer: a list, a removal's, or the buffer file's text (no request). Both absent
    // stands for a missing buffer file.
    void parseVideosResponse(const std::optional<std::string>& text,
                             const platform::URLConnection* request);
    void parseDataWithDict(const XMLResult& result, const platform::URLConnection* request);
    void saveBuffer(const std::string& text);
    void removeBuffer();

    // The trash button: asks first, with the "Warning" alert.
    void removeAllVideos();
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView,
                                       int buttonIndex) override;
    void callWSForRemoveAllVideos();
    void removeAllVideosWork();

    void startAutoUpdateTimer();
    void updateAlertList();

    void reloadTableVIew();
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();

    void getMovieMP4URL(const std::optional<std::string>& url);
    void PlayVideoURL(const std::optional<std::string>& url);

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                            platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          platform::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(platform::ui::TableView& tableView) override;
    void scrollViewDidEndDragging(platform::ui::TableView& tableView, bool willDecelerate) override;

    void pullToRefreshDidTrigger(platform::ui::PullToRefreshHeaderView&) override;
    bool pullToRefreshIsLoading(platform::ui::PullToRefreshHeaderView&) override;
    double pullToRefreshLastUpdated(platform::ui::PullToRefreshHeaderView&) override;

    bool isVideoMuxList = false;
    bool isVideoList = false;
    std::vector<video::VideosData> tableData;
    std::string previous_response;
    std::string buffer_file_path;
    bool _reloading = false;
    platform::ui::TableView* videosList = nullptr;
    std::shared_ptr<platform::ui::PullToRefreshHeaderView> _refreshHeaderView;
    std::shared_ptr<platform::ui::BarButtonItem> trashBtn;

    // The busy mark: a list or removal request is in flight.
    bool isBusy() const { return HUD.isShowing(); }
    bool isAutoUpdatePending() const { return autoUpdateTimer_ != 0; }

  private:
    void requestDidFinish(service::RequestSlot& slot, const std::string& text,
                          platform::URLConnection& connection) override;
    void requestDidFail(service::RequestSlot& slot, const platform::URLError& error,
                        platform::URLConnection& connection) override;
    void requestDidReceiveData(service::RequestSlot& slot) override;
    // parseVideosResponse without copying the answer, which can be a megabyte.
    void handleAnswer(const std::string* text, const platform::URLConnection* request);
    // A request ended without a new list: a pulled header stops loading all the same.
    void requestEndedWithoutList();
    // The state labels of the shown rows that hold `url` follow its download.
    void clipChanged(const std::string& url);

    service::ProgressOverlay HUD;
    service::RequestSlot urlConnection{*this, scope()};
    platform::TaskId autoUpdateTimer_ = 0;
    std::shared_ptr<video::ClipEvents::Listener> clipListener_;
};
