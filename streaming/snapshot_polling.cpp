/*
 * Runs the HTTP polling chain. refreshAfterAWhile() arms one delayed task, and that task calls
 * refreshCamera(), which starts a worker that fetches and decodes each camera's snapshot in turn.
 * The worker posts each outcome to takeSnapshot(), and after the last camera it posts endPoll(),
 * which takes the decoder back, times the poll and arms the next one. The destructor cancels the
 * pending task and the worker through their ids. ended_ stops the chain for good once
 * refreshCamera() finds the screen not visible.
 */
#include "streaming/snapshot_polling.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/blocking_fetch.h"
#include "platform/environment.h"
#include "platform/main_thread.h"
#include "service/percent_encoding.h"
#include "streaming/shown_sizes.h"

namespace streaming {

// Cameras are numbered from 1 in the URL, so refreshCamera() passes camera + 1 for slot indexes 0
// to 3.
std::string snapshotURL(const SnapshotServer& server, const std::string& serial, int camera) {
    return "http://" + server.host + ":" + std::to_string(server.port) + "/" +
           service::percentEncodeQueryValue(serial) + "/camera" + std::to_string(camera) + ".jpeg";
}

SnapshotPolling::SnapshotPolling(SnapshotPollingClient& client, platform::Scope& scope,
                                 SnapshotServer server, std::string serial)
    : client_(client), scope_(scope), server_(std::move(server)), serial_(std::move(serial)) {}

SnapshotPolling::~SnapshotPolling() {
    // Both are no-ops when the scope was cancelled already or the work is over.
    scope_.cancelPerform(pendingPoll_);
    scope_.cancelWorker(worker_);
}

void SnapshotPolling::refreshAfterAWhile(const std::string& cameras) {
    refreshAfterAWhile(cameras, kShortestPeriod);
}

void SnapshotPolling::refreshAfterAWhile(const std::string& cameras, double period) {
    PLATFORM_ASSERT_MAIN_THREAD();
    if (ended_)
        return;
    // One chain: a poll armed again replaces the one that was waiting.
    scope_.cancelPerform(pendingPoll_);
    // A period below 0.1 s, zero or negative included, is raised to 0.1 s. The task clears
    // pendingPoll_ before polling, so a later cancel does not touch a task that has already run.
    pendingPoll_ = scope_.performAfter(std::max(period, kShortestPeriod), [this, cameras] {
        pendingPoll_ = 0;
        refreshCamera(cameras);
    });
}

void SnapshotPolling::refreshCamera(const std::string& cameras) {
    PLATFORM_ASSERT_MAIN_THREAD();
    if (ended_)
        return;
    if (!client_.isVisible()) {
        ended_ = true;
        return;
    }
    setIfUnset(client_.streamStatistics().timer_before_connect, getTime());
    // Cleared at each poll's start, so only this poll's last camera decides the pause that
    // endPoll() chooses.
    lastCameraAccepted_ = false;
    pollStartedAt_ = platform::env().runLoop->now();

    // The body works on copies; only its posts, which run on the main thread and never once
    // the worker is cancelled, reach this object.
    std::array<std::string, kCameraCount> urls;
    for (int camera = 0; camera < kCameraCount; ++camera)
        urls[camera] = snapshotURL(server_, serial_, camera + 1);
    // The decoder is copied into the worker and handed back through endPoll(), so what it knows
    // about repeated pictures carries from one poll to the next.
    worker_ = scope_.startWorker(
        [this, cameras, decoder = decoder_, urls,
         shown = platform::env().windowShown](platform::WorkerContext& job) mutable {
            platform::BlockingFetcher* fetcher = platform::installedFetcher();
            for (int camera = 0; camera < kCameraCount; ++camera) {
                if (job.isCancelled())
                    return;
                std::optional<PictureData> data;
                if (fetcher != nullptr) {
                    platform::FetchResult result =
                        fetcher->fetch(job, {.url = urls[camera],
                                             .timeoutSeconds = kFetchTimeoutSeconds,
                                             .maxBodyBytes = kMaxSnapshotBytes});
                    // Any answer's body is the picture; only a failed transfer gives none.
                    if (!result.error)
                        data = decoder.decode(camera, result.body, shownSizes().get(camera),
                                              decodingFor(shown));
                }
                job.post([this, camera, data = std::move(data)] { takeSnapshot(camera, data); });
            }
            job.post([this, cameras, decoder] { endPoll(cameras, decoder); });
        });
}

void SnapshotPolling::takeSnapshot(int camera, const std::optional<PictureData>& data) {
    StreamStatistics& statistics = client_.streamStatistics();
    CameraSlots& slots = cameraSlots();
    const bool accepted = slots.setImage(camera, data, statistics, StreamSource::kSnapshots);
    if (camera == kCameraCount - 1)
        lastCameraAccepted_ = accepted;
    if (!data) {
        slots.setNoStream(camera);
        return;
    }
    // Only the first snapshot with data stamps both moments; later ones leave them as they are.
    if (statistics.timer_after_successful_frame_received == 0) {
        const std::int64_t now = getTime();
        statistics.timer_after_successful_frame_received = now;
        statistics.timer_after_handshake = now;
    }
    statistics.bytes_read += data->length;
    // An empty body, or a picture the slot refused, still adds its bytes, but the slot then shows
    // no stream.
    if (data->length == 0 || !accepted)
        slots.setNoStream(camera);
    client_.picturesOffered();
}

void SnapshotPolling::endPoll(const std::string& cameras, const SlotDecoder& decoder) {
    decoder_ = decoder;
    worker_ = 0;
    // Only the last camera's picture sets the pace.
    const double pause = lastCameraAccepted_ ? kPeriodAfterNewPicture : kPeriodOtherwise;
    // Example: a poll that started at 100.0 and whose fetches end at 101.5, with camera 4
    // accepted, gives 1.5 + 1.0 = 2.5 s.
    pollingPeriod_ = platform::env().runLoop->now() - pollStartedAt_ + pause;
    refreshAfterAWhile(cameras, pause);
}

}  // namespace streaming
