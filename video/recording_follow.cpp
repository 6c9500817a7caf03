/*
 * Follows recordings ordered from the menu until all their clips are on the phone. orderIssued
 * records an order with the clips listed so far and a give-up time, then schedules ticks that run
 * the fetch while any order is still unmatched. listArrived gives each waiting order the oldest
 * new, unclaimed moment and moves its clips to the front of the download queue. clipChanged
 * finishes an order once every clip of its moment has a local copy, marks those clips new and
 * shows a notice.
 */
#include "video/recording_follow.h"

#include <algorithm>
#include <ctime>

#include "platform/environment.h"
#include "platform/log.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "service/messages.h"
#include "session/session_record.h"
#include "video/list_buffer.h"
#include "video/local_clips.h"
#include "video/video_list_fetch.h"

namespace video {
namespace {

// Clips of recordings that arrived since they were ordered, until their row is opened.
std::set<std::string>& newClips() {
    static std::set<std::string> clips;
    return clips;
}

double unixNow() {
    // The run loop's absolute time counts from 2001. Adding kUnixTimeOf2001 puts it on the Unix
    // clock that moment timestamps are compared against.
    return platform::env().runLoop->absoluteTime() + platform::kUnixTimeOf2001;
}

// The clip URLs of the latest clip list: what was known when an order was made.
std::set<std::string> latestListedClips() {
    std::set<std::string> clips;
    // With no stored list the set is empty, so every listed moment counts as unknown.
    if (const auto text = latestClipList())
        for (const XMLRecord& record : XMLParser().parseXML(*text, "video").values)
            if (auto url = record.optional("url"))
                clips.insert(std::move(*url));
    return clips;
}

// "HH:MM:SS" in local time.
std::string clockText(std::int64_t unixSeconds) {
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // localtime_r fills the caller's own tm, so no shared static result is used.
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// The unit that recorded `clip`: its title when an answer gave one, else its serial.
std::string deviceName(const std::string& clip) {
    const auto parts = clipURLParts(clip);
    if (!parts)
        return "";
    const auto* record = SessionRecord::current();
    if (record == nullptr)
        return parts->serial;
    // A serial with no known title is shown as it is.
    const auto title = record->deviceTitles.find(parts->serial);
    return title != record->deviceTitles.end() ? title->second : parts->serial;
}

}  // namespace

// The new-clip set is static and outlives any follower, so constructing one forgets every earlier
// new mark.
RecordingFollow::RecordingFollow(platform::ui::ViewController& menu, std::function<void()> fetch)
    : menu_(menu), fetch_(std::move(fetch)) {
    // A new sign-in starts with nothing new.
    newClips().clear();
}

void RecordingFollow::orderIssued() {
    // The order's fields are: the order time on the Unix clock (compared with timestamps), the
    // give-up time on the run-loop clock, the clips already listed, and no moment yet.
    orders_.push_back(
        {unixNow(), platform::env().runLoop->now() + kGiveUpAfter, latestListedClips(), {}});
    // The listener is created once and serves every later order.
    if (!clipListener_) {
        clipListener_ = std::make_shared<ClipEvents::Listener>(
            [this](const std::string& url) { clipChanged(url); });
        ClipEvents::listen(clipListener_);
    }
    scheduleTick();
}

void RecordingFollow::scheduleTick() {
    // A tick_ of 0 means no tick is pending, so repeated orders share one timer. The callback
    // clears tick_ before tick(), so that tick can schedule the next one.
    if (tick_ == 0)
        tick_ = menu_.scope().performAfter(kFetchEvery, [this] {
            tick_ = 0;
            tick();
        });
}

void RecordingFollow::tick() {
    const double now = platform::env().runLoop->now();
    bool waiting = false;
    for (auto order = orders_.begin(); order != orders_.end();) {
        // Only unmatched orders expire; a matched order waits for its downloads however long they
        // take.
        if (!order->moment && now >= order->giveUpAt) {
            platform::log("Recording follow: no recording arrived within 3 minutes");
            showNotice("No recording arrived");
            order = orders_.erase(order);
            continue;
        }
        waiting = waiting || !order->moment;
        ++order;
    }
    if (!waiting)
        return;  // the downloads carry on; their events finish the orders
    fetch_();
    scheduleTick();
}

void RecordingFollow::listArrived(const XMLResult& list) {
    // A list that arrives while no order waits changes nothing.
    if (std::none_of(orders_.begin(), orders_.end(),
                     [](const Order& order) { return !order.moment; }))
        return;
    std::vector<VideosData> moments = muxRows(list);
    // Sorting by timestamp makes each order take the oldest moment that qualifies.
    std::sort(moments.begin(), moments.end(),
              [](const VideosData& a, const VideosData& b) { return a.timestamp < b.timestamp; });
    std::vector<std::string> claimed;
    for (Order& order : orders_) {
        if (order.moment)
            continue;
        for (const VideosData& moment : moments) {
            const std::vector<std::string> clips = rowClips(moment);
            const bool known = std::all_of(clips.begin(), clips.end(), [&](const auto& url) {
                return order.knownClips.count(url) != 0;
            });
            // A moment is skipped in three cases: every one of its clips was listed at order time;
            // it is stamped more than kClockSlack seconds before the order; or an earlier order
            // already took one of its clips.
            if (known || static_cast<double>(moment.timestamp) < order.orderedAt - kClockSlack ||
                isClaimed(moment))
                continue;
            platform::logf("Recording follow: the ordered recording is listed: %@",
                           moment.videoUrl);
            order.moment = moment;
            // Marking the clips taken here lets isClaimed keep later orders in this same loop off
            // this moment.
            takenClips_.insert(clips.begin(), clips.end());
            offerFirst(moment);
            // One clip is enough, because clipChanged finds the order through holdsClip.
            claimed.push_back(clips.front());
            break;
        }
    }
    // A moment whose clips the phone has already finishes its order now.
    for (const std::string& url : claimed)
        clipChanged(url);
}

bool RecordingFollow::isClaimed(const VideosData& moment) const {
    const std::vector<std::string> clips = rowClips(moment);
    return std::any_of(clips.begin(), clips.end(),
                       [&](const std::string& url) { return takenClips_.count(url) != 0; });
}

void RecordingFollow::offerFirst(const VideosData& moment) {
    // Without a download queue, the order is still matched but no clip is moved forward.
    if (clipQueue_ == nullptr)
        return;
    // In reverse, so the first camera ends up first.
    const std::vector<std::string> clips = rowClips(moment);
    for (auto url = clips.rbegin(); url != clips.rend(); ++url)
        clipQueue_->offerFirst(*url);
    clipQueue_->startTownloadTaskAfterAWhile();
}

void RecordingFollow::clipChanged(const std::string& url) {
    std::vector<VideosData> ready;
    // An order finishes only when the changed clip belongs to its moment and hasLocalCopy holds
    // for all of its clips. The notices and events run after erase_if, once orders_ is no longer
    // being edited.
    std::erase_if(orders_, [&](const Order& order) {
        if (!order.moment || !holdsClip(*order.moment, url))
            return false;
        const std::vector<std::string> clips = rowClips(*order.moment);
        if (!std::all_of(clips.begin(), clips.end(), hasLocalCopy))
            return false;
        ready.push_back(*order.moment);
        return true;
    });
    for (const VideosData& moment : ready) {
        const std::vector<std::string> clips = rowClips(moment);
        newClips().insert(clips.begin(), clips.end());
        showNotice("Recording ready: " + deviceName(clips.front()) + " " +
                   clockText(moment.timestamp));
        // The rows showing it turn new.
        for (const std::string& clip : clips)
            ClipEvents::changed(clip);
    }
}

void RecordingFollow::showNotice(const std::string& text) {
    platform::log("Recording follow: " + text);
    auto* stack = menu_.navigationController();
    // With no visible screen the notice is only logged.
    if (stack == nullptr || stack->visibleViewController() == nullptr)
        return;
    service::showNotice(stack->visibleViewController()->view(), text);
}

// A row stays new while any of its clips is still in the shared set; opened removes all of them.
bool RecordingFollow::isNew(const VideosData& row) {
    const std::vector<std::string> clips = rowClips(row);
    return std::any_of(clips.begin(), clips.end(),
                       [](const std::string& url) { return newClips().count(url) != 0; });
}

void RecordingFollow::opened(const VideosData& row) {
    for (const std::string& url : rowClips(row))
        newClips().erase(url);
}

}  // namespace video
