/*
 * Sends the main menu's manual recording request and fetches the clip list. A Success answer to
 * the request hands the order to follow_, which then asks for list fetches through fetchForFollow.
 * List fetches go on the fetch slot through callWSForVideos, which sends only while the menu is on
 * top and otherwise just re-arms through callWSAfterAWhile; refetch_ keeps at most one attempt
 * pending. Each successful list is shown to follow_ first, then every clip is offered to the
 * queue, the buffer file is written and the next download is scheduled.
 */
#include "video/video_list_fetch.h"

#include <utility>

#include "platform/environment.h"
#include "platform/log.h"
#include "service/endpoints.h"
#include "service/service_settings.h"
#include "service/status_words.h"
#include "service/url_masking.h"
#include "session/session_record.h"
#include "video/list_buffer.h"

namespace video {

VideoListFetch::VideoListFetch(platform::ui::ViewController& screen, std::function<bool()> isOnTop,
                               service::ProgressOverlay& HUD, service::RequestSlot& urlConnection,
                               service::RequestSlot& urlConnectionBufferVideos)
    : screen_(screen),
      isOnTop_(std::move(isOnTop)),
      HUD_(HUD),
      urlConnection_(urlConnection),
      urlConnectionBufferVideos_(urlConnectionBufferVideos) {}

// Without a connection only the alert shows and nothing is sent; the order goes on the general
// slot tagged kTagUserVideo.
void VideoListFetch::requst_manual_video() {
    if (!service::isInternetAvailable()) {
        service::showAlert("Connection Alert", "Please check internet connection");
        return;
    }
    // The outcome message replaces the overlay when the answer comes.
    HUD_.showProgress("Requesting...");
    const std::string path = service::endpoints::requestManualVideo(
        SessionRecord::current()->credentials(), platform::env().device.identifierForVendor);
    service::logRequestURL("RequestVideo Url=%@", service::requestURL(path));
    urlConnection_.send(path, service::kTagUserVideo);
}

void VideoListFetch::parseUserVideoResponse(const std::string& text) {
    platform::logf("the response is %@", text);
    // Only Success hands the order to the follow-through; Already, Error and None start no
    // following.
    switch (service::successAlreadyOrError(text)) {
        case service::Status::Success:
            HUD_.endProgressWithMessage("Request Issued!");
            follow_.orderIssued();
            break;
        case service::Status::Already:
            HUD_.endProgressWithMessage("Handling previous request");
            break;
        case service::Status::Error:
            HUD_.endProgressWithMessage("Error connecting to device!");
            break;
        case service::Status::None:
            HUD_.endProgress();
            break;
    }
}

void VideoListFetch::callWSForVideos() {
    auto* record = SessionRecord::current();
    if (!isOnTop_()) {
        // Hidden: no request, but the chain goes on while automatic update is on.
        if (record->isAutoUpdate)
            callWSAfterAWhile();
        return;
    }
    sendFetch();
}

void VideoListFetch::sendFetch() {
    auto* record = SessionRecord::current();
    const service::Credentials credentials = record->credentials();
    const std::string path =
        service::endpoints::getVideos(credentials.userName, credentials.password);
    if (record->brand().logsVideosRequest)
        service::logRequestURL("GetVideos URL: %@", service::requestURL(path));
    urlConnectionBufferVideos_.send(path, service::kTagGetVideos);
}

void VideoListFetch::fetchForFollow() {
    // Skipped when the fetch slot is busy, since that answer reaches listArrived anyway, or when
    // automatic update is on with the menu on top, since the chain then sends its own fetch; with
    // the menu hidden the chain sends nothing, so the follow-through fetches.
    if (urlConnectionBufferVideos_.isRunning() ||
        (SessionRecord::current()->isAutoUpdate && isOnTop_()))
        return;
    sendFetch();
}

void VideoListFetch::callWSAfterAWhile() {
    if (refetch_ != 0)
        return;
    refetch_ = screen_.scope().performAfter(kRefetchDelay, [this] {
        // Cleared before the call so that a hidden attempt can re-arm from inside callWSForVideos;
        // left set, the guard above would end the chain.
        refetch_ = 0;
        callWSForVideos();
    });
}

void VideoListFetch::menuDidAppear() {
    if (SessionRecord::current()->isAutoUpdate && !isChainRunning())
        callWSForVideos();
}

bool VideoListFetch::isChainRunning() const {
    return refetch_ != 0 || urlConnectionBufferVideos_.isRunning();
}

void VideoListFetch::parseVideosResponse(const std::optional<std::string>& text,
                                         const platform::URLConnection* request) {
    platform::logf("the video parsing response is %@", text);
    // Both absent means the missing buffer file; an absent text that has a request counts as an
    // empty answer and goes through successOrError like any other.
    if (!text && request == nullptr) {
        platform::logf("No data in Buffer filename: %@", buffer_file_path);
        return;
    }
    static const std::string kNoAnswer;
    const std::string& answer = text ? *text : kNoAnswer;
    switch (service::successOrError(answer)) {
        case service::Status::Success: {
            // The same answer again is handled in full: the queue drops what it has.
            const XMLResult list = XMLParser().parseXML(answer, "video");
            // An ordered recording's clips go to the queue before the others.
            follow_.listArrived(list);
            // listArrived runs first so that the ordered clips reach the front before these
            // offers, and the queue then drops the duplicates offered here.
            parseDataWithDict(list, request);
            saveBuffer(answer);
            // The next download is scheduled only after a successful list, and only when a queue
            // is set.
            if (clipQueue_ != nullptr)
                clipQueue_->startTownloadTaskAfterAWhile();
            break;
        }
        case service::Status::Error:
            platform::logf("error in the response %@", answer);
            break;
        default:
            break;
    }
}

void VideoListFetch::parseDataWithDict(const XMLResult& result, const platform::URLConnection*) {
    // Without a queue the offers are dropped; a record without "url" still offers its absent
    // value.
    if (clipQueue_ == nullptr)
        return;
    for (const XMLRecord& record : result.values)
        clipQueue_->addToDownloadBuffer(record.optional("url"));
}

void VideoListFetch::saveBuffer(const std::string& text) {
    buffer_file_path = video::saveBuffer(text, screen_.scope()).string();
}

}  // namespace video
