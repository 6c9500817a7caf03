// Input: a byte stream from the stream server, fed to the receive side in pieces.
// The first byte gives how many piece sizes follow (1 to 16), those bytes give the sizes
// in turn (a size byte of 0 first gives up on a partial prefix, as the reader does after its
// attempts run out), and the rest is the stream. Every complete frame is parsed; its
// pictures must lie inside the payload, and the counters must add up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "streaming/frame_assembler.h"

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

}  // namespace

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
            if (assembler.isComplete())
                checkFrame(assembler.finishFrame());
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
