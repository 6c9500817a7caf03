#pragma once
// The live stream screen's HTTP mode: instead of holding a socket open, it polls the stream
// server for the latest JPEG of each camera, one poll after another.
//
// A poll fetches cameras 1 to 4 in order on a worker, each within 10 seconds and 8 MB, and decodes
// what it gets there (a SlotDecoder, so repeats stay undecoded; nothing while the window is
// not shown). Each camera's outcome is
// handed to the camera slots on the main thread as it arrives; the last one arms the next
// poll: 1.0 s later when camera 4's picture was taken as new, 3.0 s otherwise. The chain ends
// for good at the first poll that finds the screen not visible.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/scope.h"
#include "platform/worker.h"
#include "streaming/camera_slots.h"
#include "streaming/stream_statistics.h"

namespace streaming {

// The stream screen, as the polls see it; called on the main thread.
class SnapshotPollingClient {
  public:
    // False once the screen is no longer the visible one: the chain then ends.
    virtual bool isVisible() const = 0;
    // The screen's figures, which the polls and the slots update.
    virtual StreamStatistics& streamStatistics() = 0;
    // The slots were offered a camera's snapshot.
    virtual void picturesOffered() = 0;

  protected:
    ~SnapshotPollingClient() = default;
};

// Where the snapshots are: the stream server's host and its HTTP port.
struct SnapshotServer {
    std::string host;
    int port = 85;
};

// "http://<host>:<port>/<serial>/camera<n>.jpeg"; the serial is percent-encoded, so one taken
// from an answer stays one path segment.
std::string snapshotURL(const SnapshotServer& server, const std::string& serial, int camera);

class SnapshotPolling {
  public:
    // Every camera: what the screen always polls.
    static constexpr const char* kAllCameras = "1234";
    static constexpr double kShortestPeriod = 0.1;
    static constexpr double kPeriodAfterNewPicture = 1.0;
    static constexpr double kPeriodOtherwise = 3.0;
    static constexpr double kFetchTimeoutSeconds = 10.0;
    // A larger snapshot is a failed fetch: no camera's picture comes near it, and a broken
    // server must not fill memory.
    static constexpr std::size_t kMaxSnapshotBytes = 8 * 1024 * 1024;

    // Schedules and works in `scope`, which must outlive this object. Cancelling the scope
    // ends the chain; so does destroying this object.
    SnapshotPolling(SnapshotPollingClient& client, platform::Scope& scope, SnapshotServer server,
                    std::string serial);
    ~SnapshotPolling();
    SnapshotPolling(const SnapshotPolling&) = delete;
    SnapshotPolling& operator=(const SnapshotPolling&) = delete;

    // The screen's start in HTTP mode: the first poll after the shortest period.
    void refreshAfterAWhile(const std::string& cameras);
    // Arms refreshCamera(cameras) after `period` seconds, never sooner than 0.1 s.
    void refreshAfterAWhile(const std::string& cameras, double period);
    // One poll of every camera, then the next one armed; nothing when the screen is not
    // visible, and never again after that. The camera set is handed along the chain.
    void refreshCamera(const std::string& cameras);

    // The time from one poll's start to the next: the last poll's fetches and the pause
    // after them (3.0 s until a poll has ended).
    double pollingPeriod() const { return pollingPeriod_; }

  private:
    // One camera's outcome, from the worker: the body's length and picture, or nothing when
    // the fetch failed.
    void takeSnapshot(int camera, const std::optional<PictureData>& data);
    void endPoll(const std::string& cameras, const SlotDecoder& decoder);

    SnapshotPollingClient& client_;
    platform::Scope& scope_;
    SnapshotServer server_;
    std::string serial_;
    SlotDecoder decoder_;
    platform::TaskId pendingPoll_ = 0;
    platform::WorkerId worker_ = 0;
    bool ended_ = false;
    bool lastCameraAccepted_ = false;
    double pollStartedAt_ = 0;
    double pollingPeriod_ = kPeriodOtherwise;
};

}  // namespace streaming
