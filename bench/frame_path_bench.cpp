// The live stream's frame path against a plain libjpeg-turbo decode of the same pictures.
//
// BM_FramePath: one frame of four 640x480 camera pictures taken as the socket worker takes
// it: read from an in-memory stream in socket-sized pieces into the receive buffer
// (FrameAssembler), parsed, offered (pictureFeed, SlotDecoder) and decoded, then accepted by
// the camera slots. Beside it, timed separately in the same iterations, the same four
// pictures decoded plainly (one handle, one buffer, tjDecompress2 to 32-bit pixels as the app). The path should
// cost little beyond the decode: `ratio_vs_plain_decode` (of the median frame) <= 1.10.
//
// BM_ShownSizeDecode: the same pictures through platform::decodeJpeg at full size and at the
// size a pane shows them, side by side: time and decoded bytes of each, and the savings.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/jpeg_decoder.h"
#include "streaming/camera_slots.h"
#include "streaming/frame_assembler.h"
#include "streaming/frame_protocol.h"
#include "streaming/stream_statistics.h"

namespace {

using Clock = std::chrono::steady_clock;
using streaming::kCameraCount;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuality = 75;
// What one read of a loopback socket typically gives.
constexpr std::size_t kSocketReadSize = 64 * 1024;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A camera-like picture: a lit gradient, blocks of scenery and sensor noise, at quality 75
// with 4:2:0 chroma, as cameras send them.
std::string cameraJpeg(int camera, unsigned seed) {
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 5);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float light = 60 + 120.0f * float(x + y) / float(kWidth + kHeight);
            const bool block = ((x / 90 + y / 70 + camera) % 4) == 0;
            const float tint[3] = {1.0f + 0.1f * float(camera), 1.0f, 0.9f};
            for (int c = 0; c < 3; ++c) {
                const float value = (block ? light * 0.6f : light) * tint[c] + noise(random);
                rgb[(std::size_t(y) * kWidth + x) * 3 + c] =
                    static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f));
            }
        }
    }
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(compressor, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_420,
                    kQuality, 0) != 0)
        throw std::runtime_error(tjGetErrorStr2(compressor));
    std::string jpeg(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(compressor);
    return jpeg;
}

using FramePictures = std::array<std::string, kCameraCount>;

// Two takes of each camera, of different lengths: frames alternate between them, so no
// picture is a repeat and every one is decoded.
std::array<FramePictures, 2> twoTakes() {
    std::array<FramePictures, 2> takes;
    for (int camera = 0; camera < kCameraCount; ++camera) {
        takes[0][camera] = cameraJpeg(camera, 100 + camera);
        unsigned seed = 200 + camera;
        do
            takes[1][camera] = cameraJpeg(camera, seed++);
        while (takes[1][camera].size() == takes[0][camera].size());
    }
    return takes;
}

// A frame packet as the stream server sends it: prefix, header text block, pictures.
std::string framePacket(const FramePictures& pictures) {
    std::string header = "/recstream4Jpegs?";
    for (int camera = 0; camera < kCameraCount; ++camera)
        header +=
            "l" + std::to_string(camera) + "=" + std::to_string(pictures[camera].size()) + "&";
    header.resize(streaming::kTextBlockSize, '\0');
    std::string payload = header;
    for (const std::string& picture : pictures)
        payload += picture;
    const auto prefix = streaming::framePrefix(static_cast<std::int32_t>(payload.size()));
    return std::string(reinterpret_cast<const char*>(prefix.data()), prefix.size()) + payload;
}

// The worker's side of the stream over bytes in memory, and the slots' acceptance.
class FramePath {
  public:
    explicit FramePath(std::string stream) : stream_(std::move(stream)) {}

    // Reads, parses, decodes and hands over the next frame; the pictures accepted.
    int nextFrame(streaming::StreamStatistics& statistics) {
        while (!assembler_.isComplete()) {
            if (assembler_.waitingForPrefix()) {
                assembler_.prefixRead(read(assembler_.prefixSpace()));
                if (assembler_.prefixFull() &&
                    assembler_.checkPrefix() != streaming::PrefixCheck::kAccepted)
                    throw std::runtime_error("the stream is out of step");
            } else {
                assembler_.payloadRead(read(assembler_.payloadSpace()));
            }
        }
        const streaming::CompletedFrame frame = assembler_.finishFrame();
        int accepted = 0;
        for (const streaming::Picture& picture : frame.parsed.pictures()) {
            const auto length = static_cast<std::int32_t>(picture.length);
            if (streaming::pictureFeed(length, decoder_.lastImageLength(picture.camera)) ==
                streaming::PictureFeed::kIgnored)
                continue;
            const std::string_view bytes(
                reinterpret_cast<const char*>(frame.payload.data() + picture.offset),
                picture.length);
            const std::optional<streaming::PictureData> data =
                decoder_.decode(picture.camera, bytes);
            accepted += streaming::cameraSlots().setImage(picture.camera, data, statistics,
                                                          streaming::StreamSource::kSockets);
        }
        return accepted;
    }

  private:
    // One socket read: at most a read's worth, never past the end of the stream, which
    // then starts again (it holds whole packets).
    std::size_t read(std::span<std::byte> into) {
        if (at_ == stream_.size())
            at_ = 0;
        const std::size_t n = std::min({into.size(), kSocketReadSize, stream_.size() - at_});
        std::memcpy(into.data(), stream_.data() + at_, n);
        at_ += n;
        return n;
    }

    std::string stream_;
    std::size_t at_ = 0;
    streaming::FrameAssembler assembler_;
    streaming::SlotDecoder decoder_;
};

// The baseline: a decode with nothing around it.
class PlainDecoder {
  public:
    PlainDecoder() : pixels_(std::size_t(kWidth) * kHeight * 4) {}
    ~PlainDecoder() { tjDestroy(handle_); }
    PlainDecoder(const PlainDecoder&) = delete;
    PlainDecoder& operator=(const PlainDecoder&) = delete;

    void decode(const std::string& jpeg) {
        if (tjDecompress2(handle_, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                          pixels_.data(), kWidth, 0, kHeight, TJPF_BGRX, 0) != 0)
            throw std::runtime_error(tjGetErrorStr2(handle_));
        benchmark::DoNotOptimize(pixels_.data());
    }

  private:
    tjhandle handle_ = tjInitDecompress();
    std::vector<unsigned char> pixels_;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_FramePath(benchmark::State& state) {
    platform::headless::HeadlessRuntime runtime;
    const auto takes = twoTakes();
    FramePath path(framePacket(takes[0]) + framePacket(takes[1]));
    PlainDecoder plain;
    streaming::StreamStatistics statistics;
    streaming::cameraSlots().initStreamingVars();
    std::vector<double> pathSeconds, plainSeconds;
    std::size_t frame = 0;
    for (auto _ : state) {
        const auto timePath = [&] {
            const auto start = Clock::now();
            if (path.nextFrame(statistics) != kCameraCount)
                state.SkipWithError("a picture was not accepted");
            pathSeconds.push_back(secondsSince(start));
        };
        const auto timePlain = [&] {
            const auto start = Clock::now();
            for (const std::string& picture : takes[frame % 2])
                plain.decode(picture);
            plainSeconds.push_back(secondsSince(start));
        };
        // Turn about, so neither side always finds the caches as the other left them.
        if (frame % 4 < 2) {
            timePath();
            timePlain();
        } else {
            timePlain();
            timePath();
        }
        state.SetIterationTime(pathSeconds.back());
        ++frame;
    }
    streaming::cameraSlots().closeStreams();
    // Medians: a machine shared with other work preempts either side now and then.
    state.counters["plain_decode_ms"] = median(plainSeconds) * 1e3;
    state.counters["ratio_vs_plain_decode"] = median(pathSeconds) / median(plainSeconds);
    state.counters["frame_kb"] = static_cast<double>(framePacket(takes[0]).size()) / 1024;
}
BENCHMARK(BM_FramePath)->UseManualTime()->Unit(benchmark::kMillisecond);

struct ShownSize {
    const char* pane;
    std::optional<platform::PixelSize> pixels;
};

// The stream screen's panes on the phone (320 x 568 points): upright, one column of four;
// on the side, two by two. At screen scale 1 and 2.
constexpr ShownSize kShownSizes[] = {
    {"upright pane 314x117 pt, scale 1", platform::PixelSize{314, 117}},
    {"upright pane 314x117 pt, scale 2", platform::PixelSize{628, 234}},
    {"landscape pane 279x133 pt, scale 1", platform::PixelSize{279, 133}},
    {"landscape pane 279x133 pt, scale 2", platform::PixelSize{558, 266}},
};

std::size_t decodedBytes(const platform::Picture& picture) {
    return picture.bytesPerLine() * std::size_t(picture.height());
}

// Each iteration decodes the four pictures at the pane's size (timed) and at full size.
void BM_ShownSizeDecode(benchmark::State& state) {
    const ShownSize& shown = kShownSizes[state.range(0)];
    state.SetLabel(shown.pane);
    const FramePictures pictures = twoTakes()[0];
    double shownSeconds = 0, fullSeconds = 0;
    std::size_t shownBytes = 0, fullBytes = 0;
    for (auto _ : state) {
        shownBytes = fullBytes = 0;
        const auto start = Clock::now();
        for (const std::string& jpeg : pictures) {
            const auto picture = platform::decodeJpeg(jpeg, shown.pixels);
            if (!picture)
                state.SkipWithError("a picture did not decode");
            else
                shownBytes += decodedBytes(*picture);
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        shownSeconds += seconds;

        const auto fullStart = Clock::now();
        for (const std::string& jpeg : pictures) {
            const auto picture = platform::decodeJpeg(jpeg);
            if (picture)
                fullBytes += decodedBytes(*picture);
        }
        fullSeconds += secondsSince(fullStart);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["full_size_ms"] = fullSeconds / runs * 1e3;
    state.counters["x_full_size_time"] = shownSeconds / fullSeconds;
    state.counters["time_saving_pct"] = (1 - shownSeconds / fullSeconds) * 100;
    state.counters["decoded_kb"] = static_cast<double>(shownBytes) / 1024;
    state.counters["full_size_kb"] = static_cast<double>(fullBytes) / 1024;
    state.counters["bytes_saving_pct"] =
        (1 - static_cast<double>(shownBytes) / static_cast<double>(fullBytes)) * 100;
}
BENCHMARK(BM_ShownSizeDecode)
    ->DenseRange(0, std::size(kShownSizes) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
