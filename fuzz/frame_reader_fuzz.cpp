// Input: a byte stream from the stream server, fed to the receive side in pieces.
// The first byte gives how many piece sizes follow (1 to 16), those bytes give the sizes
// in turn (a size byte of 0 first gives up on a partial prefix, as the reader does after its
// attempts run out), and the rest is the stream. Every complete frame is parsed; its
// pictures must lie inside the payload, and the counters must add up. Each frame then goes
// on as the socket stream takes it: its pictures decoded by a SlotDecoder at a pane's size
// and offered to the camera slots, which must stay in step with the decoder.
//
// Real frames run to 300,000 bytes: LLVMFuzzerInitialize raises libFuzzer's -max_len to
// that unless the command line sets it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/headless/virtual_run_loop.h"
#include "streaming/camera_slots.h"
#include "streaming/frame_assembler.h"
#include "streaming/frame_pictures.h"
#include "streaming/shown_sizes.h"

namespace {

using namespace streaming;

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkFrame(const CompletedFrame& frame) {
    const ParsedFrame& parsed = frame.parsed;
    check(frame.payload.size() >= kTextBlockSize);
    check(frame.payload.size() <= static_cast<std::size_t>(kMaxFrameLength));
    check(parsed.pictureCount >= 0 && parsed.pictureCount <= kCameraCount);
    check(parsed.missing + parsed.pictureCount == kCameraCount);
    const bool trusted =
        parsed.status == FrameStatus::kPictures || parsed.status == FrameStatus::kAllSilent;
    for (int camera = 0; camera < kCameraCount; ++camera) {
        const auto i = static_cast<std::size_t>(camera);
        check(parsed.silent[i] == (trusted && parsed.lengths[i] == 0));
    }
    std::size_t next = kTextBlockSize;
    int lastCamera = -1;
    for (const Picture& picture : parsed.pictures()) {
        check(picture.camera > lastCamera && picture.camera < kCameraCount);
        check(picture.length > 0);
        check(picture.offset == next);
        check(picture.offset <= frame.payload.size() &&
              picture.length <= frame.payload.size() - picture.offset);
        // Touch the picture's bytes, so that a read outside the buffer shows.
        volatile std::byte sink{};
        for (std::byte b : frame.payload.subspan(picture.offset, picture.length))
            sink = sink ^ b;
        next += picture.length;
        lastCamera = picture.camera;
    }
    if (parsed.status != FrameStatus::kPictures)
        check(parsed.pictureCount == 0 && parsed.missing == kCameraCount);
}

// The slots take the frame's pictures as the socket stream hands them over; the decoder and
// the slots must agree on every camera's last length afterwards.
void offerToSlots(const CompletedFrame& frame, SlotDecoder& decoder, StreamStatistics& statistics) {
    const std::int64_t before = statistics.frames_successful;
    const FramePictures pictures = decodeFramePictures(frame, decoder, shownSizes());
    const int accepted = offerFramePictures(pictures, cameraSlots(), statistics);
    check(accepted >= 0 && accepted <= frame.parsed.pictureCount);
    check(statistics.frames_successful - before == accepted);
    for (int camera = 0; camera < kCameraCount; ++camera)
        check(decoder.lastImageLength(camera) == cameraSlots().lastImageLength(camera));
}

// The main thread's world of the slots: a run loop for their clock.
platform::headless::VirtualRunLoop runLoop;
platform::Environment environment;

}  // namespace

// A whole frame must fit in an input: the default of 4096 bytes holds none with a picture.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    environment.runLoop = &runLoop;
    platform::setEnvironment(&environment);
    // Panes of two shapes, so pictures decode reduced too.
    shownSizes().set(0, {160, 120});
    shownSizes().set(1, {40, 200});
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).starts_with("-max_len="))
            return 0;
    static char maxLen[] = "-max_len=300000";
    static std::vector<char*> arguments((*argv), (*argv) + *argc);
    arguments.push_back(maxLen);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t sizeCount = std::min<std::size_t>(data[0] % 16 + 1, size - 1);
    const std::span<const std::uint8_t> sizes(data + 1, sizeCount);
    std::span<const std::uint8_t> stream(data + 1 + sizeCount, size - 1 - sizeCount);

    // One assembler for every input, as one serves a whole session; reset() must leave
    // nothing of the last input behind.
    static FrameAssembler assembler;
    assembler.reset();
    // A session starts from reset slots and a decoder of its own.
    cameraSlots().initStreamingVars();
    SlotDecoder decoder;
    StreamStatistics statistics;
    const std::int64_t readBefore = assembler.bytesRead();
    const std::int64_t errorBefore = assembler.bytesError();
    std::int64_t fed = 0;
    for (std::size_t turn = 0; !stream.empty(); ++turn) {
        const std::uint8_t sizeByte = sizes.empty() ? 255 : sizes[turn % sizes.size()];
        if (sizeByte == 0 && assembler.waitingForPrefix())
            assembler.dropPartialPrefix();
        // Sizes grow fast so that long payloads do not take forever.
        const std::size_t piece = sizeByte < 128 ? sizeByte + 1u : (sizeByte - 127u) * 512u;
        const std::span<std::byte> space =
            assembler.waitingForPrefix() ? assembler.prefixSpace() : assembler.payloadSpace();
        check(!space.empty());
        const std::size_t n = std::min({piece, space.size(), stream.size()});
        std::copy_n(reinterpret_cast<const std::byte*>(stream.data()), n, space.begin());
        stream = stream.subspan(n);
        fed += static_cast<std::int64_t>(n);
        if (assembler.waitingForPrefix()) {
            assembler.prefixRead(n);
            if (assembler.prefixFull())
                assembler.checkPrefix();
        } else {
            assembler.payloadRead(n);
            if (assembler.isComplete()) {
                const CompletedFrame frame = assembler.finishFrame();
                checkFrame(frame);
                offerToSlots(frame, decoder, statistics);
            }
        }
        const std::int64_t read = assembler.bytesRead() - readBefore;
        const std::int64_t error = assembler.bytesError() - errorBefore;
        check(read == fed);
        check(error >= 0 && error <= read);
        check(assembler.receivedLength() >= 0 &&
              assembler.receivedLength() <= assembler.expectedLength());
    }
    return 0;
}
