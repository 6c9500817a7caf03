/*
 * Runs one socket session. startSocketsStreaming() builds a Reader that holds copies of its
 * settings and shares of hidden_ and reads_, then runs it on a worker of scope_. The reader
 * connects, sends the request, and reads one frame per readable event, decoding the pictures and
 * posting every result to the stream's main-thread handlers. On the main thread,
 * armPictureDeadline() and watchReads() time the server, while receptionFailed(), closeStreams()
 * or a newer session end the reader through endReader(). activeStream records which stream owns
 * the session, so opening a new session first ends the earlier reader.
 */
#include "streaming/socket_frame_stream.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/environment.h"
#include "platform/main_thread.h"
#include "platform/picture_timing.h"
#include "platform/stream_socket.h"
#include "streaming/camera_slots.h"
#include "streaming/frame_assembler.h"
#include "streaming/frame_pictures.h"
#include "streaming/frame_protocol.h"
#include "streaming/shown_sizes.h"

namespace streaming {
namespace {

// The session's owner; main thread only.
SocketFrameStream* activeStream = nullptr;

constexpr int kPrefixAttempts = 50;
constexpr double kBeforePrefixAttempt = 0.020;
constexpr double kAfterEmptyPrefixAttempt = 0.200;
constexpr int kPayloadAttempts = 100;
constexpr double kAfterEmptyPayloadAttempt = 0.020;
constexpr double kAfterIncompleteFrame = 0.020;
// Example: a complete frame missing two cameras pauses 2 × 0.050 = 0.1 s before the next event.
constexpr double kPerMissingCamera = 0.050;
// A stream that ended stays open, silent, until the session closes.
constexpr double kIdle = 3600;
// How often the main thread looks whether a read inside a frame still waits.
constexpr double kReadWatchPeriod = 0.25;

}  // namespace

// The worker's side: what it captured by value and its own receive state. Everything for the
// main thread goes through job.post to `stream`, which the job's cancel keeps from running
// once the stream is gone.
struct SocketFrameStream::Reader {
    // A pointer back to the owner, used only inside posted tasks, which run on the main thread.
    SocketFrameStream* stream;
    std::string host;
    int port;
    std::string serial;
    // Shared with the stream, so screenNoLongerVisible() reaches a reader that is already running.
    // Each session gets fresh ones, so an old reader never sees the new session's flag.
    std::shared_ptr<std::atomic<bool>> hidden;
    std::shared_ptr<ReadWatch> reads;
    const platform::WindowShown* windowShown = nullptr;
    FrameAssembler assembler{};
    SlotDecoder decoder{};
    std::int64_t publishedRead = 0;
    std::int64_t publishedError = 0;
    // A prefix with the frame magic came: the server answers.
    bool answered = false;

    enum class Next { kGoOn, kStop };

    void run(platform::WorkerContext& job) {
        // The open blocks for up to kConnectTimeoutSeconds. The cancel is checked first, so a
        // cancelled job posts no error.
        platform::OpenedSocket opened =
            platform::installedSockets()->open(job, host, port, kConnectTimeoutSeconds);
        if (job.isCancelled())
            return;
        if (!opened.socket) {
            readError(job);
            return;
        }
        platform::StreamSocket& socket = *opened.socket;
        job.post([stream = stream] {
            setIfUnset(stream->client_.streamStatistics().timer_after_connect_before_receive,
                       getTime());
            stream->client_.showProgress("Sending..");
        });
        const RequestPacket packet = requestPacket(serial);
        // A failed write still lets requestSent be posted, so the deadlines get armed and
        // reception ends by timeout if nothing comes.
        if (socket.write(job, packet.data(), packet.size()) < 0 && !job.isCancelled())
            job.post([stream = stream] { stream->client_.endProgress("Connection Error!"); });
        job.post([stream = stream] { stream->requestSent(); });

        for (;;) {
            switch (socket.waitForEvent(job)) {
                case platform::StreamEvent::Cancelled:
                    return;
                case platform::StreamEvent::Error:
                    readError(job);
                    return;
                case platform::StreamEvent::End:
                    // Ended before it ever answered: nothing will come.
                    if (!answered) {
                        readError(job);
                        return;
                    }
                    job.post([stream = stream] { stream->streamEnded(); });
                    // Once the server has answered, the worker sits here, pausing an hour at a
                    // time until a pause returns false. worker_ stays set meanwhile, so isOpen()
                    // stays true.
                    while (job.pause(kIdle)) {
                    }
                    return;
                case platform::StreamEvent::BytesAvailable:
                    if (readableEvent(job, socket) == Next::kStop)
                        return;
                    break;
            }
        }
    }

    // One read attempt inside a frame. A read that has to wait for the server says so while
    // it waits, so the main thread can end reception if the wait runs too long.
    long readInFrame(platform::WorkerContext& job, platform::StreamSocket& socket,
                     std::span<std::byte> space) {
        // Checked before the read, so only a read that must block sets waiting, and watchReads()
        // times nothing while bytes are ready.
        const bool waits = !socket.bytesAvailable();
        if (waits)
            reads->waiting.store(true);
        const long n = socket.read(job, space.data(), space.size());
        // done grows on every read, so watchReads() can tell a new wait apart from the same wait
        // seen again.
        reads->done.fetch_add(1);
        if (waits)
            reads->waiting.store(false);
        return n;
    }

    // One frame at most. kStop when cancelled or when the session closes.
    Next readableEvent(platform::WorkerContext& job, platform::StreamSocket& socket) {
        if (socket.bytesAvailable()) {
            if (assembler.waitingForPrefix()) {
                // The prefix gets up to 50 attempts, each after a 20 ms pause. A read of 0 bytes
                // before the server has ever answered ends reception; any other empty or failed
                // read adds 200 ms.
                for (int attempt = 0; attempt < kPrefixAttempts && !assembler.prefixFull();
                     ++attempt) {
                    if (!job.pause(kBeforePrefixAttempt))
                        return Next::kStop;
                    const long n = readInFrame(job, socket, assembler.prefixSpace());
                    if (job.isCancelled())
                        return Next::kStop;
                    if (n > 0) {
                        assembler.prefixRead(static_cast<std::size_t>(n));
                    } else if (n == 0 && !answered) {
                        // Ended before it ever answered: nothing will come.
                        publishCounters(job);
                        readError(job);
                        return Next::kStop;
                    } else if (!job.pause(kAfterEmptyPrefixAttempt)) {
                        return Next::kStop;
                    }
                }
                // A prefix still short after 50 attempts is dropped whole, and a later event
                // starts over.
                if (!assembler.prefixFull()) {
                    assembler.dropPartialPrefix();
                    publishCounters(job);
                    return Next::kGoOn;
                }
                const PrefixCheck check = assembler.checkPrefix();
                // Any prefix with the right magic counts as an answer, even one the assembler does
                // not accept.
                if (check != PrefixCheck::kBadMagic) {
                    answered = true;
                    job.post([stream = stream] { stream->answered(); });
                }
                // A prefix that is not accepted reads no payload in this event.
                if (check != PrefixCheck::kAccepted) {
                    publishCounters(job);
                    return Next::kGoOn;
                }
            }
            // When the assembler was not waiting for a prefix, a frame left incomplete by an
            // earlier event carries on here.
            for (int attempt = 0; attempt < kPayloadAttempts && !assembler.isComplete();
                 ++attempt) {
                const long n = readInFrame(job, socket, assembler.payloadSpace());
                if (job.isCancelled())
                    return Next::kStop;
                if (n > 0)
                    assembler.payloadRead(static_cast<std::size_t>(n));
                else if (!job.pause(kAfterEmptyPayloadAttempt))
                    return Next::kStop;
            }
            double pause = kAfterIncompleteFrame;
            if (assembler.isComplete()) {
                // Stamped before decoding, so the timing probe's measure includes the decoding
                // time.
                const auto readAt = platform::PictureTimingProbe::Clock::now();
                const CompletedFrame frame = assembler.finishFrame();
                FramePictures pictures =
                    decodeFramePictures(frame, decoder, shownSizes(), decodingFor(windowShown));
                if (auto* probe = platform::pictureTimingProbe())
                    for (const auto& data : pictures.pictures)
                        if (data && data->picture)
                            probe->pictureRead(data->picture->pixels(), readAt);
                // The pictures move into the post; the slots and statistics are touched only
                // there, on the main thread.
                job.post([stream = stream, pictures = std::move(pictures)] {
                    offerFramePictures(pictures, cameraSlots(), stream->client_.streamStatistics());
                    stream->client_.picturesOffered();
                });
                // An incomplete frame keeps the 20 ms pause; a complete frame with no camera
                // missing does not pause at all.
                pause = kPerMissingCamera * frame.parsed.missing;
            }
            publishCounters(job);
            if (pause > 0 && !job.pause(pause))
                return Next::kStop;
        }
        // Checked after every event, with bytes or without, so a hidden screen closes the session
        // within one event.
        if (hidden->load()) {
            job.post([stream = stream] {
                stream->closeStreams();
                stream->client_.sessionEnded();
            });
            return Next::kStop;
        }
        return Next::kGoOn;
    }

    // The counters go to the screen as what changed since the last time.
    void publishCounters(platform::WorkerContext& job) {
        // Example: with 5000 bytes read in total and 3000 already published, 2000 is posted; no
        // change in either counter posts nothing.
        const std::int64_t read = assembler.bytesRead() - publishedRead;
        const std::int64_t error = assembler.bytesError() - publishedError;
        publishedRead = assembler.bytesRead();
        publishedError = assembler.bytesError();
        if (read == 0 && error == 0)
            return;
        job.post([stream = stream, read, error] {
            StreamStatistics& statistics = stream->client_.streamStatistics();
            statistics.bytes_read += read;
            statistics.bytes_error += error;
        });
    }

    // The read side broke (or never connected): reception ends for good.
    void readError(platform::WorkerContext& job) {
        // Chosen on the worker from answered. A failure before any good magic counts as never got
        // going, which makes the client show the message again even after the overlay has gone.
        job.post(
            [stream = stream, failure = answered ? Failure::kBroken : Failure::kNeverGotGoing] {
                stream->receptionFailed(failure);
            });
    }
};

SocketFrameStream::SocketFrameStream(SocketFrameStreamClient& client)
    : client_(client),
      hidden_(std::make_shared<std::atomic<bool>>(false)),
      reads_(std::make_shared<ReadWatch>()) {}

SocketFrameStream::~SocketFrameStream() {
    if (isOpen())
        closeStreams();
    // Cleared so that a later session does not call endReader() on a destroyed stream.
    if (activeStream == this)
        activeStream = nullptr;
}

void SocketFrameStream::startSocketsStreaming(const std::string& host, int port,
                                              const std::string& serial) {
    PLATFORM_ASSERT_MAIN_THREAD();
    client_.showProgress("Connecting to Server");
    client_.streamStatistics().timer_before_connect = getTime();
    // Ends the owning stream's reader, which may be this stream's own earlier one, but leaves its
    // slots alone.
    if (activeStream != nullptr)
        activeStream->endReader();
    activeStream = this;
    // Fresh shares, so a cancelled reader that is still winding down cannot mark the new session
    // hidden or waiting.
    hidden_ = std::make_shared<std::atomic<bool>>(false);
    reads_ = std::make_shared<ReadWatch>();
    // The reader lives in the job's body; the job is cancelled before this stream goes.
    auto reader = std::make_shared<Reader>(Reader{.stream = this,
                                                  .host = host,
                                                  .port = port,
                                                  .serial = serial,
                                                  .hidden = hidden_,
                                                  .reads = reads_,
                                                  .windowShown = platform::env().windowShown});
    // The shared_ptr in the lambda keeps the reader alive for as long as the worker's body exists.
    worker_ = scope_.startWorker([reader](platform::WorkerContext& job) { reader->run(job); });
}

void SocketFrameStream::closeStreams() {
    PLATFORM_ASSERT_MAIN_THREAD();
    endReader();
    if (activeStream == this)
        activeStream = nullptr;
    cameraSlots().closeStreams();
}

void SocketFrameStream::screenNoLongerVisible() {
    hidden_->store(true);
}

void SocketFrameStream::endReader() {
    scope_.cancelPerform(pictureDeadline_);
    scope_.cancelPerform(readWatch_);
    pictureDeadline_ = readWatch_ = 0;
    // With no worker running, only the timers were cancelled and the call ends here.
    if (worker_ == 0)
        return;
    scope_.cancelWorker(worker_);
    worker_ = 0;
}

void SocketFrameStream::requestSent() {
    // The first deadline counts from the request, so an answer must come within 10 s; answered()
    // arms it again for the first picture.
    armPictureDeadline();
    // A fresh watch forgets any wait seen in an earlier session.
    waitingRead_.reset();
    readWatch_ = scope_.performAfter(kReadWatchPeriod, [this] { watchReads(); });
}

void SocketFrameStream::answered() {
    StreamStatistics& statistics = client_.streamStatistics();
    // Read before setIfUnset() changes the value, so only the first answer arms the deadline
    // again; later answers leave the running one.
    const bool first = statistics.timer_after_handshake == 0;
    setIfUnset(statistics.timer_after_handshake, getTime());
    // Once a picture has been taken, neither the overlay nor the deadline needs changing.
    if (statistics.timer_after_successful_frame_received != 0)
        return;
    client_.endProgress("Receiving..");
    // The first picture is due this long after the first answer.
    if (first)
        armPictureDeadline();
}

void SocketFrameStream::streamEnded() {
    // The deadlines stay: a stream that ended before its first picture still fails.
    setIfUnset(client_.streamStatistics().timer_after_handshake, getTime());
    client_.sessionEnded();
}

void SocketFrameStream::armPictureDeadline() {
    scope_.cancelPerform(pictureDeadline_);
    // The task clears its own id when it fires, and it fails reception only if no picture has been
    // taken by then.
    pictureDeadline_ = scope_.performAfter(kReplyTimeoutSeconds, [this] {
        pictureDeadline_ = 0;
        if (client_.streamStatistics().timer_after_successful_frame_received == 0)
            receptionFailed(Failure::kNeverGotGoing);
    });
}

void SocketFrameStream::watchReads() {
    readWatch_ = 0;
    const std::uint64_t done = reads_->done.load();
    // When no read is waiting, the remembered wait is forgotten, so the next wait counts from
    // zero.
    if (!reads_->waiting.load()) {
        waitingRead_.reset();
    } else if (waitingRead_ != done) {
        // A wait begun since the last look counts from here.
        waitingRead_ = done;
        waitedSeconds_ = 0;
    } else if ((waitedSeconds_ += kReadWatchPeriod) >= kReplyTimeoutSeconds) {
        receptionFailed(Failure::kBroken);
        return;
    }
    readWatch_ = scope_.performAfter(kReadWatchPeriod, [this] { watchReads(); });
}

void SocketFrameStream::receptionFailed(Failure failure) {
    endReader();
    // A stream that never got going forces the message onto a new overlay; a broken one only ends
    // an overlay that is still showing.
    if (failure == Failure::kNeverGotGoing)
        client_.failProgress("Connection Error!");
    else
        client_.endProgress("Connection Error!");
    setIfUnset(client_.streamStatistics().timer_after_handshake, getTime());
    for (int camera = 0; camera < kCameraCount; ++camera)
        cameraSlots().setNoStreamNow(camera);
    client_.sessionEnded();
}

}  // namespace streaming
