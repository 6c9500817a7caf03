/*
 * Tracks one socket frame across reads in a single 300,000-byte buffer: a 12-byte prefix fills
 * piece by piece and is checked, then the payload is read over it from the buffer's start until
 * its announced length is in. expected_ at 0 is the only sign of waiting for a prefix.
 */
#include "streaming/frame_assembler.h"

#include <algorithm>

namespace streaming {

FrameAssembler::FrameAssembler()
    : buffer_(std::make_unique_for_overwrite<std::byte[]>(kReceiveBufferSize)) {}

std::span<std::byte> FrameAssembler::prefixSpace() {
    if (!waitingForPrefix())
        return {};
    return {buffer_.get() + prefixHave_, kPrefixSize - prefixHave_};
}

void FrameAssembler::prefixRead(std::size_t n) {
    // Clamping keeps an over-report from pushing prefixHave_ past 12; while a payload fills, the
    // space is empty and nothing counts.
    n = std::min(n, prefixSpace().size());
    prefixHave_ += n;
    bytesRead_ += static_cast<std::int64_t>(n);
}

void FrameAssembler::dropPartialPrefix() {
    if (!waitingForPrefix())
        return;
    bytesError_ += static_cast<std::int64_t>(prefixHave_);
    prefixHave_ = 0;
}

PrefixCheck FrameAssembler::checkPrefix() {
    if (!prefixFull())
        return PrefixCheck::kBadMagic;
    const PrefixReading reading =
        readPrefix(std::span<const std::byte, kPrefixSize>(buffer_.get(), kPrefixSize));
    // Cleared before the verdict, so a refused prefix leaves the reader waiting for a fresh one.
    prefixHave_ = 0;
    if (reading.check != PrefixCheck::kAccepted) {
        bytesError_ += static_cast<std::int64_t>(kPrefixSize);
        return reading.check;
    }
    // The payload is read over the prefix, from the buffer's start.
    expected_ = reading.length;
    received_ = 0;
    return reading.check;
}

std::span<std::byte> FrameAssembler::payloadSpace() {
    if (waitingForPrefix())
        return {};
    // An accepted length is at most 299,999, so the span stays inside the buffer; e.g. 5000
    // expected, 1200 received gives 3800 bytes at offset 1200.
    return {buffer_.get() + received_, static_cast<std::size_t>(expected_ - received_)};
}

void FrameAssembler::payloadRead(std::size_t n) {
    n = std::min(n, payloadSpace().size());
    received_ += static_cast<std::int32_t>(n);
    bytesRead_ += static_cast<std::int64_t>(n);
}

CompletedFrame FrameAssembler::finishFrame() {
    if (!isComplete())
        return {};
    const std::span<const std::byte> payload(buffer_.get(), static_cast<std::size_t>(expected_));
    CompletedFrame frame{parseFrame(payload), payload};
    if (frame.parsed.status == FrameStatus::kNotAFrame ||
        frame.parsed.status == FrameStatus::kDropped)
        bytesError_ += static_cast<std::int64_t>(kPrefixSize) + expected_;
    // The returned payload span still points into the buffer, which the next prefix read
    // overwrites.
    reset();
    return frame;
}

void FrameAssembler::reset() {
    prefixHave_ = 0;
    expected_ = 0;
    received_ = 0;
}

}  // namespace streaming
