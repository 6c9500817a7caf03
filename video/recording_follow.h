#pragma once
// A recording the user ordered ("Record Video" answered "Request Issued!") followed until it
// is on the phone. Every 10 s the clip list is fetched, even with "Auto Update" off, until it
// holds a moment newer than the order; that moment's clips go to the front of the download
// queue, and once all are stored "Recording ready: <device> <time>" shows over whatever
// screen is on top and the moment's row in the mux list is marked new until it is opened.
// With nothing within 3 minutes, "No recording arrived". Each order is followed on its own
// and takes a moment of its own. Lives with the main menu, so it ends with the sign-out.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"
#include "service/xml_parser.h"
#include "video/clip_events.h"
#include "video/videos_data.h"

namespace video {

class ClipQueue;

class RecordingFollow {
  public:
    static constexpr double kFetchEvery = 10.0;
    static constexpr double kGiveUpAfter = 180.0;
    // A moment this much older than the order still counts: the unit's clock may lag ours.
    static constexpr double kClockSlack = 60.0;

    // `menu` times the fetches and finds the screen on top; `fetch` asks for the clip list
    // unless the automatic update's own fetches serve.
    RecordingFollow(platform::ui::ViewController& menu, std::function<void()> fetch);
    RecordingFollow(const RecordingFollow&) = delete;
    RecordingFollow& operator=(const RecordingFollow&) = delete;

    void setClipQueue(ClipQueue* queue) { clipQueue_ = queue; }

    // The service took an order.
    void orderIssued();
    // A clip list arrived, from any fetch of the menu.
    void listArrived(const XMLResult& list);
    bool isFollowing() const { return !orders_.empty(); }

    // Whether the row holds a recording that arrived since it was ordered and was not opened.
    static bool isNew(const VideosData& row);
    // The row was opened: it is not new any more.
    static void opened(const VideosData& row);

  private:
    struct Order {
        double orderedAt = 0;              // Unix seconds
        double giveUpAt = 0;               // on the run loop's clock
        std::set<std::string> knownClips;  // listed when it was ordered
        std::optional<VideosData> moment;  // the one it took
    };
    void tick();
    void scheduleTick();
    bool isClaimed(const VideosData& moment) const;
    void offerFirst(const VideosData& moment);
    void clipChanged(const std::string& url);
    void showNotice(const std::string& text);

    platform::ui::ViewController& menu_;
    std::function<void()> fetch_;
    ClipQueue* clipQueue_ = nullptr;
    std::vector<Order> orders_;
    std::set<std::string> takenClips_;  // of moments an order took: never taken twice
    platform::TaskId tick_ = 0;
    std::shared_ptr<ClipEvents::Listener> clipListener_;
};

}  // namespace video
