/*
 * Builds the refresh header's labels, arrow and spinner and drives its three states from the
 * table's scroll events. scrollViewDidScroll moves between Normal and Pulling while the user
 * drags, scrollViewDidEndDragging past the trigger distance asks the delegate to refresh and
 * enters Loading with a held top inset, and scrollViewDataSourceDidFinishedLoading closes the
 * inset and returns to Normal. setState updates the status text, arrow, spinner and the optional
 * pull flag; Normal also refreshes the last-updated text.
 */
#include "platform/ui/pull_to_refresh_header_view.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/environment.h"
#include "platform/stores.h"

namespace platform::ui {
namespace {

constexpr double kInsetSeconds = 0.2;
constexpr double kInsetBackSeconds = 0.3;
const Color kTextColor = Color::rgb(87, 108, 137);

// "MM/dd/yyyy hh:mm:a" in local time, with AM and PM whatever the locale says.
std::string lastUpdatedText(double absoluteTime) {
    // Shifts the delegate's 2001-based seconds onto the time_t scale by adding kUnixTimeOf2001
    // before converting to local time.
    const auto seconds = static_cast<std::time_t>(absoluteTime + platform::kUnixTimeOf2001);
    std::tm local{};
    localtime_r(&seconds, &local);
    // A 12-hour clock in which hours 0 and 12 both show as 12: 13:05 prints as 01:05:PM, 00:30 as
    // 12:30:AM.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Last Updated: %02d/%02d/%04d %02d:%02d:%s",
                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, hour, local.tm_min,
                  local.tm_hour < 12 ? "AM" : "PM");
    return buffer;
}

std::shared_ptr<Label> makeLabel(View& parent, Rect frame, double fontSize, bool bold) {
    auto label = std::make_shared<Label>(frame);
    label->setAutoresizingMask(kFlexibleWidth);
    label->setFontSize(fontSize);
    label->setBold(bold);
    label->setTextColor(kTextColor);
    label->setTextAlignment(TextAlignment::Center);
    parent.addSubview(label);
    return label;
}

}  // namespace

PullToRefreshHeaderView::PullToRefreshHeaderView(Rect frame) : View(frame) {
    const double h = frame.height;
    setAutoresizingMask(kFlexibleWidth);
    setBackgroundColor(Color::rgb(226, 231, 237));
    // Placed from the bottom edge up, since a pull reveals the header from its bottom: the date 30
    // points above the bottom, the status 48, the arrow 65.
    lastUpdated_ = makeLabel(*this, {0, h - 30, frame.width, 20}, 12, false);
    status_ = makeLabel(*this, {0, h - 48, frame.width, 20}, 13, true);
    arrow_ = std::make_shared<ImageView>(Rect{25, h - 65, 30, 55});
    arrow_->setImageName("blueArrow.png");
    arrow_->setImageSize({30, 55});
    addSubview(arrow_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray,
                                                       Rect{25, h - 38, 20, 20});
    addSubview(spinner_);
    // Sets the Normal text and clears the flag; the arrow does not turn since it is already at 0,
    // and the date is not shown yet because no delegate is set during construction.
    setState(PullRefreshState::Normal);
}

void PullToRefreshHeaderView::setFlag(bool value) {
    if (flag_ != nullptr)
        *flag_ = value;
}

bool PullToRefreshHeaderView::delegateIsLoading() {
    return delegate_ != nullptr && delegate_->pullToRefreshIsLoading(*this);
}

void PullToRefreshHeaderView::turnArrow(double degrees, double seconds) {
    // A turn to the angle already held is dropped, so repeated Normal or Loading states keep the
    // earlier animation time instead of resetting it.
    if (degrees == arrowDegrees_)
        return;
    arrowDegrees_ = degrees;
    arrowSeconds_ = seconds;
    setNeedsDisplay();
}

void PullToRefreshHeaderView::setState(PullRefreshState state) {
    switch (state) {
        case PullRefreshState::Pulling:
            status_->setText("Release to refresh...");
            turnArrow(180, kArrowTurnSeconds);
            setFlag(true);
            break;
        case PullRefreshState::Normal:
            status_->setText("Pull down to refresh...");
            // state_ still holds the state being left, since it is stored only after the switch:
            // only a return from Pulling animates the arrow back.
            turnArrow(0, state_ == PullRefreshState::Pulling ? kArrowTurnSeconds : 0);
            arrow_->setHidden(false);
            spinner_->stopAnimating();
            refreshLastUpdatedDate();
            setFlag(false);
            break;
        case PullRefreshState::Loading:
            status_->setText("Loading...");
            spinner_->startAnimating();
            arrow_->setHidden(true);
            turnArrow(0, 0);
            setFlag(true);
            break;
    }
    if (storeIfChanged(state_, state))
        setNeedsDisplay();
}

void PullToRefreshHeaderView::refreshLastUpdatedDate() {
    if (delegate_ == nullptr)
        return;
    const std::string text = lastUpdatedText(delegate_->pullToRefreshLastUpdated(*this));
    lastUpdated_->setText(text);
    if (SettingsStore* settings = env().settings) {
        settings->setString(kLastUpdatedKey, text);
        settings->synchronize();
    }
}

void PullToRefreshHeaderView::scrollViewDidScroll(TableView& table) {
    const double offset = table.contentOffset();
    // While loading, the inset follows the pull, clamped to 0..kLoadingInset: an offset of -30
    // keeps a 30-point inset, -100 keeps 60, and scrolling below the top gives 0.
    if (state_ == PullRefreshState::Loading) {
        setFlag(true);
        table.setContentInsetTop(std::min(std::max(-offset, 0.0), kLoadingInset));
        return;
    }
    // Only a drag moves between Normal and Pulling; a scroll made from code or a spring-back does
    // not.
    if (!table.isDragging())
        return;
    setFlag(true);
    if (!delegateIsLoading()) {
        // Pulling drops back to Normal when the pull eases to less than 65 points, e.g. offset
        // -40; Normal arms once the pull passes 65, e.g. offset -70.
        if (state_ == PullRefreshState::Pulling && offset > -kTriggerOffset && offset < 0)
            setState(PullRefreshState::Normal);
        else if (state_ == PullRefreshState::Normal && offset < -kTriggerOffset)
            setState(PullRefreshState::Pulling);
    }
    // Outside Loading no inset is kept, so a leftover inset is dropped as soon as the user drags.
    if (table.contentInsetTop() != 0)
        table.setContentInsetTop(0);
}

void PullToRefreshHeaderView::scrollViewDidEndDragging(TableView& table) {
    setFlag(false);
    // A release triggers only when the pull reaches kTriggerOffset (offset -65 or beyond) and the
    // delegate is not already loading.
    if (delegateIsLoading() || table.contentOffset() > -kTriggerOffset)
        return;
    if (delegate_ != nullptr)
        delegate_->pullToRefreshDidTrigger(*this);
    setState(PullRefreshState::Loading);
    // The inset opens to kLoadingInset over 0.2 seconds so the header stays in view while the
    // refresh runs.
    table.setContentInsetTop(kLoadingInset, kInsetSeconds);
}

void PullToRefreshHeaderView::scrollViewDataSourceDidFinishedLoading(TableView& table) {
    // The inset closes over 0.3 seconds; with no drag under way, setContentInsetTop also moves
    // content held above the top back to offset 0.
    table.setContentInsetTop(0, kInsetBackSeconds);
    setState(PullRefreshState::Normal);
}

}  // namespace platform::ui
