#pragma once
// The receive side of the socket stream: the frame state between reads. Whoever reads the
// socket asks for the space to read into, reports how many bytes came, and acts on the
// outcomes; the reads, their pauses and attempt limits stay with the reader.
//
//   waiting for a prefix:  read into prefixSpace(), prefixRead(n), until prefixFull()
//                          (or dropPartialPrefix() when the reader gives up), then
//                          checkPrefix(): a bad magic or length throws the 12 bytes away
//                          and waits again; an accepted one starts filling a payload.
//   filling a payload:     read into payloadSpace(), payloadRead(n); once isComplete(),
//                          finishFrame() parses it and waits for the next prefix.
//
// Counters: bytesRead() counts every byte received once; bytesError() counts the bytes
// thrown away: a dropped partial prefix, a refused prefix, and the whole packet (prefix and
// payload) of a frame that is not one or is dropped. A frame still being filled is not an
// error. One buffer serves every frame; nothing is allocated after construction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "streaming/frame_protocol.h"

namespace streaming {

struct CompletedFrame {
    ParsedFrame parsed;
    // The pictures' bytes lie here; valid until the next prefixRead().
    std::span<const std::byte> payload;
};

class FrameAssembler {
  public:
    FrameAssembler();

    // Expected length 0: the next bytes are a prefix.
    bool waitingForPrefix() const { return expected_ == 0; }
    std::int32_t expectedLength() const { return expected_; }
    std::int32_t receivedLength() const { return received_; }

    // The prefix bytes still missing; empty while filling a payload.
    std::span<std::byte> prefixSpace();
    // `n` bytes were read into the start of prefixSpace() (at most its size counts).
    void prefixRead(std::size_t n);
    bool prefixFull() const { return waitingForPrefix() && prefixHave_ == kPrefixSize; }
    // Gives up on a prefix that did not come in full: its bytes are thrown away.
    void dropPartialPrefix();
    // On a full prefix. kBadMagic and kBadLength throw it away and wait for a new one;
    // kAccepted starts the payload. The reader tells the two refusals apart because only a
    // good magic means the server answered.
    PrefixCheck checkPrefix();

    // The payload bytes still missing, from the received offset; empty while waiting for
    // a prefix.
    std::span<std::byte> payloadSpace();
    // `n` bytes were read into the start of payloadSpace() (at most its size counts).
    void payloadRead(std::size_t n);
    bool isComplete() const { return expected_ > 0 && received_ == expected_; }
    // On a complete payload: parses it and waits for the next prefix. Before that: a frame
    // that is not one, no change.
    CompletedFrame finishFrame();

    // Back to waiting for a prefix; what was held is forgotten, the counters stay.
    void reset();

    std::int64_t bytesRead() const { return bytesRead_; }
    std::int64_t bytesError() const { return bytesError_; }

  private:
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t prefixHave_ = 0;
    std::int32_t expected_ = 0;
    std::int32_t received_ = 0;
    std::int64_t bytesRead_ = 0;
    std::int64_t bytesError_ = 0;
};

}  // namespace streaming
