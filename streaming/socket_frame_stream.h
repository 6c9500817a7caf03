#pragma once
// The socket stream of the live stream screen: one TCP connection to the stream server that
// sends the request packet once, then reads frame packets and hands each camera's picture
// to its slot.
//
// The reads and their pauses block, so they run on a worker of the stream's own scope,
// paced as the server expects: 20 ms before each prefix attempt and 200 ms more after an
// empty one (up to 50), up to 100 payload attempts with 20 ms after an empty one, 20 ms
// after an incomplete frame, 50 ms per camera without a picture after a complete one, and
// one frame per readable event. Pictures are decoded on the worker (SlotDecoder) and posted
// with everything the screen sees: the overlay, the statistics and the camera slots are
// only touched on the main thread.
//
// Session: process-wide, one at a time. The stream that opened last owns it; opening one
// ends the socket of an earlier one still open (its slots are left alone, the new screen
// resets them), so no earlier stream delivers into the new session.
//
// Visibility: the worker cannot ask the screen, so the screen says when it stops being
// visible (screenNoLongerVisible()); the worker then closes the session at the end of its
// next readable event, as it would on finding the screen hidden there.
//
// Pictures are not decoded while the desktop does not show the window (see camera_slots.h);
// the frames are read and counted all the same.
//
// A server that never gets going ends reception as a read error does (the placeholder in
// every slot, the socket closed), so the overlay never stays up for good: when the stream
// ends before the first good prefix, when no good prefix comes within 10 s of the request,
// or when no picture is taken within 10 s of the first good prefix, "Connection Error!"
// shows even if the overlay has gone already. A read inside a frame that waits 10 s for a
// byte ends reception the same way, the overlay ended with "Connection Error!" as on a read
// error. The main thread times all of these; the worker only says when a read waits.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scope.h"
#include "platform/worker.h"
#include "streaming/stream_statistics.h"

namespace streaming {

// The stream screen's side, called on the main thread only.
class SocketFrameStreamClient {
  public:
    // Shows the progress overlay with `text` ("Connecting to Server", "Sending..").
    virtual void showProgress(const std::string& text) = 0;
    // Ends the progress overlay with `text` ("Receiving..", "Connection Error!"); once the
    // overlay is gone, later calls show nothing.
    virtual void endProgress(const std::string& text) = 0;
    // Ends the overlay with `text` as endProgress() does, but shows it on a new overlay when
    // the last one has gone: the user must learn that reception failed.
    virtual void failProgress(const std::string& text) = 0;
    // The figures the stream writes: its moments and byte counters, `frames_repeated` and
    // the picture counts through the camera slots.
    virtual StreamStatistics& streamStatistics() = 0;
    // The slots were offered a frame's pictures.
    virtual void picturesOffered() = 0;
    // The session ended by itself: reception failed, the server ended the stream, or the
    // session closed because the screen was left. Nothing more comes until a new session.
    virtual void sessionEnded() = 0;

  protected:
    ~SocketFrameStreamClient() = default;
};

class SocketFrameStream {
  public:
    // How long a connect may take before it counts as an error.
    static constexpr double kConnectTimeoutSeconds = 60;
    // How long the server may take to answer the request, to send a first picture after
    // answering, or to send the next byte of a frame it has begun.
    static constexpr double kReplyTimeoutSeconds = 10;

    explicit SocketFrameStream(SocketFrameStreamClient& client);
    // Closes the session if it is still open: the worker ends and the slots empty.
    ~SocketFrameStream();
    SocketFrameStream(const SocketFrameStream&) = delete;
    SocketFrameStream& operator=(const SocketFrameStream&) = delete;

    // Opens the session to `host` and `port` for the device `serial`: shows "Connecting to
    // Server", sets `timer_before_connect` and starts the reader. The camera slots must
    // have been reset by the screen (initStreamingVars, or restartStreaming for a new
    // session on the same screen); an earlier session of this stream ends first.
    void startSocketsStreaming(const std::string& host, int port, const std::string& serial);
    // Ends the reader and empties the camera slots.
    void closeStreams();
    // The screen left: the session closes at the end of the next readable event.
    void screenNoLongerVisible();

    // Whether this stream's reader is running (from the start until the session closes,
    // reception fails on a deadline or a read error, or a later session takes over).
    bool isOpen() const { return worker_ != 0; }

  private:
    struct Reader;
    // What the main thread sees of the reader's reads.
    struct ReadWatch {
        std::atomic<std::uint64_t> done{0};  // reads finished, whatever their outcome
        std::atomic<bool> waiting{false};    // a read inside a frame waits for the server
    };
    enum class Failure { kNeverGotGoing, kBroken };

    // Ends the reader and its timers only; the slots are left as they are.
    void endReader();

    // The reader's news, on the main thread.
    void requestSent();
    void answered();
    void streamEnded();
    // Fails reception `kReplyTimeoutSeconds` from now unless a picture has been taken by then.
    void armPictureDeadline();
    // Four times a second while reading: fails reception once a read inside a frame has waited
    // `kReplyTimeoutSeconds`.
    void watchReads();
    // Reception is over for good: the overlay says so and every slot shows the placeholder.
    void receptionFailed(Failure failure);

    SocketFrameStreamClient& client_;
    std::shared_ptr<std::atomic<bool>> hidden_;
    std::shared_ptr<ReadWatch> reads_;
    platform::WorkerId worker_ = 0;
    platform::TaskId pictureDeadline_ = 0;
    platform::TaskId readWatch_ = 0;
    // The waiting read, known by the count of reads finished before it, and how long it has
    // been seen waiting.
    std::optional<std::uint64_t> waitingRead_;
    double waitedSeconds_ = 0;
    platform::Scope scope_;
};

}  // namespace streaming
