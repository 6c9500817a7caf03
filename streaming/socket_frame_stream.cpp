#include "streaming/socket_frame_stream.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/environment.h"
#include "platform/main_thread.h"
#include "platform/stream_socket.h"
#include "streaming/camera_slots.h"
#include "streaming/frame_assembler.h"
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
constexpr double kPerMissingCamera = 0.050;
// A stream that ended stays open, silent, until the session closes.
constexpr double kIdle = 3600;

}  // namespace

// The worker's side: what it captured by value and its own receive state. Everything for the
// main thread goes through job.post to `stream`, which the job's cancel keeps from running
// once the stream is gone.
struct SocketFrameStream::Reader {
    SocketFrameStream* stream;
    std::string host;
    int port;
    std::string serial;
    std::shared_ptr<std::atomic<bool>> hidden;
    FrameAssembler assembler{};
    SlotDecoder decoder{};
    std::int64_t publishedRead = 0;
    std::int64_t publishedError = 0;

    enum class Next { kGoOn, kStop };

    void run(platform::WorkerContext& job) {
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
        if (socket.write(job, packet.data(), packet.size()) < 0 && !job.isCancelled())
            job.post([stream = stream] { stream->client_.endProgress("Connection Error!"); });

        for (;;) {
            switch (socket.waitForEvent(job)) {
                case platform::StreamEvent::Cancelled:
                    return;
                case platform::StreamEvent::Error:
                    readError(job);
                    return;
                case platform::StreamEvent::End:
                    job.post([stream = stream] {
                        setIfUnset(stream->client_.streamStatistics().timer_after_handshake,
                                   getTime());
                    });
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

    // One frame at most. kStop when cancelled or when the session closes.
    Next readableEvent(platform::WorkerContext& job, platform::StreamSocket& socket) {
        if (socket.bytesAvailable()) {
            if (assembler.waitingForPrefix()) {
                for (int attempt = 0; attempt < kPrefixAttempts && !assembler.prefixFull();
                     ++attempt) {
                    if (!job.pause(kBeforePrefixAttempt))
                        return Next::kStop;
                    const auto space = assembler.prefixSpace();
                    const long n = socket.read(job, space.data(), space.size());
                    if (job.isCancelled())
                        return Next::kStop;
                    if (n > 0)
                        assembler.prefixRead(static_cast<std::size_t>(n));
                    else if (!job.pause(kAfterEmptyPrefixAttempt))
                        return Next::kStop;
                }
                if (!assembler.prefixFull()) {
                    assembler.dropPartialPrefix();
                    publishCounters(job);
                    return Next::kGoOn;
                }
                const PrefixCheck check = assembler.checkPrefix();
                if (check != PrefixCheck::kBadMagic)
                    job.post([stream = stream] {
                        StreamStatistics& statistics = stream->client_.streamStatistics();
                        setIfUnset(statistics.timer_after_handshake, getTime());
                        if (statistics.timer_after_successful_frame_received == 0)
                            stream->client_.endProgress("Receiving..");
                    });
                if (check != PrefixCheck::kAccepted) {
                    publishCounters(job);
                    return Next::kGoOn;
                }
            }
            for (int attempt = 0; attempt < kPayloadAttempts && !assembler.isComplete();
                 ++attempt) {
                const auto space = assembler.payloadSpace();
                const long n = socket.read(job, space.data(), space.size());
                if (job.isCancelled())
                    return Next::kStop;
                if (n > 0)
                    assembler.payloadRead(static_cast<std::size_t>(n));
                else if (!job.pause(kAfterEmptyPayloadAttempt))
                    return Next::kStop;
            }
            double pause = kAfterIncompleteFrame;
            if (assembler.isComplete()) {
                const CompletedFrame frame = assembler.finishFrame();
                offerPictures(job, frame);
                pause = kPerMissingCamera * frame.parsed.missing;
            }
            publishCounters(job);
            if (pause > 0 && !job.pause(pause))
                return Next::kStop;
        }
        if (hidden->load()) {
            job.post([stream = stream] { stream->closeStreams(); });
            return Next::kStop;
        }
        return Next::kGoOn;
    }

    void offerPictures(platform::WorkerContext& job, const CompletedFrame& frame) {
        for (int camera = 0; camera < kCameraCount; ++camera)
            if (frame.parsed.silent[camera])
                job.post([camera] { cameraSlots().setNoStream(camera); });
        for (const Picture& picture : frame.parsed.pictures()) {
            const auto length = static_cast<std::int32_t>(picture.length);
            if (pictureFeed(length, decoder.lastImageLength(picture.camera)) ==
                PictureFeed::kIgnored)
                continue;
            const std::string_view bytes(
                reinterpret_cast<const char*>(frame.payload.data() + picture.offset),
                picture.length);
            PictureData data =
                decoder.decode(picture.camera, bytes, shownSizes().get(picture.camera));
            job.post([stream = stream, camera = picture.camera, data = std::move(data)] {
                cameraSlots().setImage(camera, data, stream->client_.streamStatistics(),
                                       StreamSource::kSockets);
            });
        }
    }

    // The counters go to the screen as what changed since the last time.
    void publishCounters(platform::WorkerContext& job) {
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
        job.post([stream = stream] {
            stream->client_.endProgress("Connection Error!");
            setIfUnset(stream->client_.streamStatistics().timer_after_handshake, getTime());
            for (int camera = 0; camera < kCameraCount; ++camera)
                cameraSlots().setNoStreamNow(camera);
        });
    }
};

SocketFrameStream::SocketFrameStream(SocketFrameStreamClient& client)
    : client_(client), hidden_(std::make_shared<std::atomic<bool>>(false)) {}

SocketFrameStream::~SocketFrameStream() {
    if (isOpen())
        closeStreams();
    if (activeStream == this)
        activeStream = nullptr;
}

void SocketFrameStream::startSocketsStreaming(const std::string& host, int port,
                                              const std::string& serial) {
    PLATFORM_ASSERT_MAIN_THREAD();
    client_.showProgress("Connecting to Server");
    client_.streamStatistics().timer_before_connect = getTime();
    if (activeStream != nullptr)
        activeStream->endReader();
    activeStream = this;
    hidden_ = std::make_shared<std::atomic<bool>>(false);
    // The reader lives in the job's body; the job is cancelled before this stream goes.
    auto reader = std::make_shared<Reader>(
        Reader{.stream = this, .host = host, .port = port, .serial = serial, .hidden = hidden_});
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
    if (worker_ == 0)
        return;
    scope_.cancelWorker(worker_);
    worker_ = 0;
}

}  // namespace streaming
