#pragma once
// The main menu's recorded-video work: the manual video request of its "Record Video" row
// and the background fetch of the clip list, which writes the list buffer file and offers
// every clip to the download queue. The menu owns one and forwards to it; it works through
// the menu's overlay, request slots and scope.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/view_controller.h"
#include "platform/url_connection.h"
#include "service/messages.h"
#include "service/request_slot.h"
#include "service/xml_parser.h"
#include "video/recording_follow.h"

namespace video {

// What the fetch needs of the download queue.
class ClipQueue {
  public:
    // Offers one clip by its URL; the queue drops what it already has.
    virtual void addToDownloadBuffer(const std::optional<std::string>& url) = 0;
    // The next download, 3 seconds later.
    virtual void startTownloadTaskAfterAWhile() = 0;
    // Puts one clip at the front of the queue (one the user waits for), unless it is stored.
    virtual void offerFirst(const std::string& url) = 0;

  protected:
    ~ClipQueue() = default;
};

class VideoListFetch {
  public:
    // The fetch again after each answer or failure while automatic update is on.
    static constexpr double kRefetchDelay = 10.0;

    // `screen` times the delays (its scope); `isOnTop` tells whether a main menu is the
    // visible screen; `HUD`, `urlConnection` and `urlConnectionBufferVideos` are the menu's
    // overlay, general request slot and fetch slot.
    VideoListFetch(platform::ui::ViewController& screen, std::function<bool()> isOnTop,
                   service::ProgressOverlay& HUD, service::RequestSlot& urlConnection,
                   service::RequestSlot& urlConnectionBufferVideos);
    VideoListFetch(const VideoListFetch&) = delete;
    VideoListFetch& operator=(const VideoListFetch&) = delete;

    // Where listed clips go; none (the default) drops the offers.
    void setClipQueue(ClipQueue* queue) {
        clipQueue_ = queue;
        follow_.setClipQueue(queue);
    }

    // "Record Video": asks the service to have the device record a clip now.
    void requst_manual_video();
    void parseUserVideoResponse(const std::string& text);

    // Fetches the clip list if the menu is on top; otherwise only re-arms (automatic update).
    void callWSForVideos();
    // callWSForVideos once, kRefetchDelay seconds later; nothing when that call is already
    // pending, so a chain never runs twice.
    void callWSAfterAWhile();
    // The menu came on top (its appear event): with automatic update on and no chain
    // running, the chain starts with a fetch now. So switching "Auto Update" on in the
    // settings takes effect on the way back, not only at the next sign-in.
    void menuDidAppear();
    // A fetch is on its way or the next attempt is pending. The chain stops when an answer,
    // failure or hidden attempt finds automatic update off.
    bool isChainRunning() const;
    // A fetch answer; both absent stands for a missing buffer file.
    void parseVideosResponse(const std::optional<std::string>& text,
                             const platform::URLConnection* request);
    // Offers every listed clip's "url" to the download queue, in document order.
    void parseDataWithDict(const XMLResult& result, const platform::URLConnection* request);
    // Writes the list buffer file and remembers its path.
    void saveBuffer(const std::string& text);

    // The list buffer file last written.
    std::optional<std::string> buffer_file_path;

    const RecordingFollow& recordingFollow() const { return follow_; }

  private:
    platform::ui::ViewController& screen_;
    std::function<bool()> isOnTop_;
    service::ProgressOverlay& HUD_;
    service::RequestSlot& urlConnection_;
    service::RequestSlot& urlConnectionBufferVideos_;
    ClipQueue* clipQueue_ = nullptr;
    void sendFetch();
    // A fetch for the follow-through, unless one is on its way or the automatic update's
    // chain fetches anyway.
    void fetchForFollow();

    // The pending callWSForVideos of callWSAfterAWhile, or 0.
    platform::TaskId refetch_ = 0;
    RecordingFollow follow_{screen_, [this] { fetchForFollow(); }};
};

}  // namespace video
