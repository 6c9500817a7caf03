// The socket stream's packets: the request, the prefix, the header lookup, the frame parser,
// the slot's picture rule, and the receive state fed the way a socket delivers bytes.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "streaming/frame_assembler.h"
#include "streaming/frame_protocol.h"

namespace {

using namespace streaming;
using Bytes = std::vector<std::byte>;

// Wraps the bytes in a string of the span's exact length, so zero bytes from the text block stay
// in and compare like any other character.
std::string textOf(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes bytesOf(std::string_view text) {
    Bytes out;
    for (char c : text)
        out.push_back(static_cast<std::byte>(c));
    return out;
}

// A payload: `header` in a 200-byte text block, then `pictureBytes` bytes, the k-th of them
// holding k % 251, so that a misplaced picture shows.
Bytes payloadOf(std::string_view header, std::size_t pictureBytes) {
    // Starts from the header's characters; the resize below pads them with zero bytes up to the
    // 200-byte text block, so the first picture byte always sits at offset kTextBlockSize.
    Bytes payload = bytesOf(header);
    payload.resize(kTextBlockSize);
    for (std::size_t k = 0; k < pictureBytes; ++k)
        payload.push_back(static_cast<std::byte>(k % 251));
    return payload;
}

Bytes packetOf(const Bytes& payload) {
    // The prefix carries only the payload's length, not its own 12 bytes: a 200 + 250 byte payload
    // gives a 462-byte packet whose prefix says 450.
    const FramePrefix prefix = framePrefix(static_cast<std::int32_t>(payload.size()));
    Bytes packet(prefix.begin(), prefix.end());
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

// Copies as much of `data` as the space holds; returns how many bytes went in.
std::size_t copyInto(std::span<std::byte> space, std::span<const std::byte> data) {
    // Taking the smaller size means the copy never writes past the assembler's space or reads past
    // the chunk; the caller consumes only these n bytes.
    const std::size_t n = std::min(space.size(), data.size());
    std::copy_n(data.begin(), n, space.begin());
    return n;
}

// Feeds `stream` to the assembler in pieces of at most `piece` bytes, the way a reader
// would, and returns every completed frame's parse and the outcome of every prefix.
struct FeedLog {
    std::vector<PrefixCheck> prefixes;
    std::vector<ParsedFrame> frames;
    std::vector<Bytes> payloads;
};

// Each pass hands one chunk to whichever phase the assembler is in. A chunk that spans the end of
// the prefix and the start of the payload is split over two passes, because only the bytes that
// fit are consumed.
FeedLog feed(FrameAssembler& assembler, std::span<const std::byte> stream, std::size_t piece) {
    FeedLog log;
    while (!stream.empty()) {
        const auto chunk = stream.first(std::min(piece, stream.size()));
        std::size_t n = 0;
        if (assembler.waitingForPrefix()) {
            n = copyInto(assembler.prefixSpace(), chunk);
            assembler.prefixRead(n);
            // The prefix is checked only once all 12 bytes are in. After a refused prefix the
            // assembler waits for a new one, so the next pass lands in this branch again.
            if (assembler.prefixFull())
                log.prefixes.push_back(assembler.checkPrefix());
        } else {
            n = copyInto(assembler.payloadSpace(), chunk);
            assembler.payloadRead(n);
            // The finished frame's payload is copied into the log, and its parse is recorded next
            // to it.
            if (assembler.isComplete()) {
                const CompletedFrame frame = assembler.finishFrame();
                log.frames.push_back(frame.parsed);
                log.payloads.emplace_back(frame.payload.begin(), frame.payload.end());
            }
        }
        // Advancing by n rather than by the chunk's size keeps the unconsumed tail of the chunk
        // for the next pass.
        stream = stream.subspan(n);
    }
    return log;
}

TEST(RequestPacket, NamesTheSerialInAZeroFilledTextBlock) {
    const RequestPacket packet = requestPacket("ABC");
    // The packet's first 12 bytes are the prefix; the request text starts right after it, at
    // offset 12.
    const Bytes prefix = {std::byte{0x00}, std::byte{0x00}, std::byte{0x00}, std::byte{0x00},
                          std::byte{0x49}, std::byte{0x8F}, std::byte{0x3A}, std::byte{0xC0},
                          std::byte{0x00}, std::byte{0x00}, std::byte{0x00}, std::byte{0xC8}};
    EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 12), prefix);
    const std::string text = "/getstream4Jpegs?deviceid=ABC&idx=0&ver=iPhone09Beta";
    ASSERT_EQ(text.size(), 52u);
    EXPECT_EQ(textOf(std::span(packet).subspan(12, 52)), text);
    // 12 bytes of prefix plus the 200-byte text block make 212: after the 52 characters of text,
    // 148 zero bytes fill the block.
    EXPECT_EQ(textOf(std::span(packet).subspan(64)), std::string(148, '\0'));
}

// Letters, digits, '-', '_' and '.' pass through as they are. '&', '=', '/', a space and each
// UTF-8 byte become %XX with capital hex digits, so a serial cannot add keys of its own to the
// request.
TEST(RequestPacket, EncodesTheSerialAndCutsTheTextAt200Bytes) {
    const struct {
        std::string serial;
        std::string inText;
    } cases[] = {
        {"AB-12_c.d", "AB-12_c.d"},
        {"X&idx=9", "X%26idx%3D9"},
        {"../a/b", "..%2Fa%2Fb"},
        {"a b\xC3\xA9", "a%20b%C3%A9"},
    };
    for (const auto& c : cases) {
        const std::string text =
            "/getstream4Jpegs?deviceid=" + c.inText + "&idx=0&ver=iPhone09Beta";
        const RequestPacket packet = requestPacket(c.serial);
        EXPECT_EQ(textOf(std::span(packet).subspan(12, text.size())), text) << c.serial;
        EXPECT_EQ(packet[12 + text.size()], std::byte{0}) << c.serial;
    }

    // The 26 characters of "/getstream4Jpegs?deviceid=" plus 174 Z's fill the block exactly: the
    // rest of the serial and the idx and ver keys are cut off, and no zero byte follows the text.
    const std::string longSerial(300, 'Z');
    const RequestPacket packet = requestPacket(longSerial);
    EXPECT_EQ(textOf(std::span(packet).subspan(12)),
              ("/getstream4Jpegs?deviceid=" + longSerial).substr(0, 200));
}

// A length of 200 is a text block with no pictures, the smallest accepted; 299999 is the largest.
// Zero and negative lengths are refused as well.
TEST(FramePrefix, AcceptsLengthsFrom200To299999WithTheMagic) {
    const struct {
        std::int32_t length;
        PrefixCheck check;
    } cases[] = {
        {199, PrefixCheck::kBadLength},    {200, PrefixCheck::kAccepted},
        {299'999, PrefixCheck::kAccepted}, {300'000, PrefixCheck::kBadLength},
        {0, PrefixCheck::kBadLength},      {-200, PrefixCheck::kBadLength},
    };
    for (const auto& c : cases) {
        const PrefixReading reading = readPrefix(framePrefix(c.length));
        EXPECT_EQ(reading.check, c.check) << c.length;
        // readPrefix reports the length it read even when it refuses it.
        EXPECT_EQ(reading.length, c.length);

        // The assembler throws a refused prefix's 12 bytes away and waits for the next.
        FrameAssembler assembler;
        const FramePrefix prefix = framePrefix(c.length);
        EXPECT_EQ(feed(assembler, prefix, 12).prefixes, std::vector{c.check}) << c.length;
        const bool accepted = c.check == PrefixCheck::kAccepted;
        // Read and error counts include the prefix's own 12 bytes. A refused prefix leaves no
        // expected length and no payload space, so the next bytes go to a new prefix.
        EXPECT_EQ(assembler.bytesRead(), 12);
        EXPECT_EQ(assembler.bytesError(), accepted ? 0 : 12) << c.length;
        EXPECT_EQ(assembler.expectedLength(), accepted ? c.length : 0);
        EXPECT_EQ(assembler.payloadSpace().size(), accepted ? std::size_t(c.length) : 0u);
    }

    // Flipping one bit in any of the first 8 bytes is refused as a bad magic, so each of those
    // bytes is checked.
    for (std::size_t i = 0; i < 8; ++i) {
        FramePrefix prefix = framePrefix(1000);
        prefix[i] ^= std::byte{0x01};
        EXPECT_EQ(readPrefix(prefix).check, PrefixCheck::kBadMagic) << i;
    }
}

// The key matches regardless of case and the first occurrence wins. The character after the key is
// skipped whatever it is. Digits are read with an optional sign and stop at the first non-digit,
// and an overflowing value is clamped to INT_MAX. A value not ended by '&', or a missing key,
// gives 0.
TEST(HeaderLookup, FindsTheKeyIgnoringCaseAndReadsTheValueUpToTheAmpersand) {
    const struct {
        const char* header;
        const char* key;
        std::int32_t value;
    } cases[] = {
        {"/recstream4Jpegs?L1=1234&", "l1", 1234},
        {"/recstream4Jpegs?l1=1234&", "L1", 1234},
        {"/recstream4Jpegs?l1=7&", "l1", 0},
        {"/recstream4Jpegs?l1=1234", "l1", 0},
        {"/recstream4Jpegs?l0=1234&", "l1", 0},
        {"/recstream4Jpegs?l1:250&", "l1", 250},
        {"/recstream4Jpegs?l1&250&", "l1", 250},
        {"/recstream4Jpegs?l1=12&l1=34&", "l1", 12},
        {"/recstream4Jpegs?l1= -25&", "l1", -25},
        {"/recstream4Jpegs?l1=12ab&", "l1", 12},
        {"/recstream4Jpegs?l1=ab&", "l1", 0},
        {"/recstream4Jpegs?l1=&", "l1", 0},
        {"/recstream4Jpegs?l1=99999999999&", "l1", 2147483647},
        {"/recstream4Jpegs?l1", "l1", 0},
        {"", "l1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getURLParam(c.header, c.key), c.value) << c.header << " " << c.key;

    // The text block's zero bytes are characters like any other.
    const std::string header("/recstream4Jpegs?l2=512\0\0&", 26);
    EXPECT_EQ(getURLParam(header, "l2"), 512);
}

TEST(FrameParser, PlacesThePicturesBackToBackInCameraOrder) {
    // 450 picture bytes follow the 200-byte block. Camera 0's 150 bytes start at 200 and camera
    // 2's 300 bytes at 200 + 150 = 350; cameras 1 and 3 have no key, so they count as silent and
    // missing.
    const Bytes payload = payloadOf("/recstream4Jpegs?l0=150&l2=300&", 450);
    const ParsedFrame frame = parseFrame(payload);
    EXPECT_EQ(frame.status, FrameStatus::kPictures);
    EXPECT_EQ(frame.lengths, (std::array<std::int32_t, 4>{150, 0, 300, 0}));
    EXPECT_EQ(frame.silent, (std::array<bool, 4>{false, true, false, true}));
    ASSERT_EQ(frame.pictures().size(), 2u);
    EXPECT_EQ(frame.pictures()[0].camera, 0);
    EXPECT_EQ(frame.pictures()[0].offset, 200u);
    EXPECT_EQ(frame.pictures()[0].length, 150u);
    EXPECT_EQ(frame.pictures()[1].camera, 2);
    EXPECT_EQ(frame.pictures()[1].offset, 350u);
    EXPECT_EQ(frame.pictures()[1].length, 300u);
    EXPECT_EQ(frame.missing, 2);
}

TEST(FrameParser, AllLengthsZeroReportEverySilence) {
    // "00" reads as zero, and cameras 2 and 3 have no key, so all four are silent; the 50 trailing
    // bytes are not taken as pictures.
    const ParsedFrame frame = parseFrame(payloadOf("/recstream4Jpegs?l0=00&l1=0&", 50));
    EXPECT_EQ(frame.status, FrameStatus::kAllSilent);
    EXPECT_EQ(frame.silent, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(frame.pictures().empty());
    EXPECT_EQ(frame.missing, 4);
}

// The header must start with "/recstream4Jpegs?" in exactly that case, even though the keys ignore
// case. The lengths' sum must fit the picture bytes: 150 + 151 = 301 over 300 bytes is dropped,
// 150 + 150 is accepted, and a sum that overflows int32 is dropped instead of wrapping.
TEST(FrameParser, RefusesShortOrForeignPayloadsAndHeadersThatDoNotFit) {
    const struct {
        const char* name;
        Bytes payload;
        FrameStatus status;
    } cases[] = {
        {"shorter than the text block", Bytes(199, std::byte{'/'}), FrameStatus::kNotAFrame},
        {"foreign header", payloadOf("/getstream4Jpegs?l0=100&", 100), FrameStatus::kNotAFrame},
        {"header in capitals", payloadOf("/RECSTREAM4JPEGS?l0=100&", 100), FrameStatus::kNotAFrame},
        {"negative length", payloadOf("/recstream4Jpegs?l0=300&l1=-100&", 200),
         FrameStatus::kDropped},
        {"one byte past the payload", payloadOf("/recstream4Jpegs?l0=150&l3=151&", 300),
         FrameStatus::kDropped},
        {"lengths whose sum overflows",
         payloadOf("/recstream4Jpegs?l0=2147483647&l1=2147483647&l2=2147483647&l3=4&", 100),
         FrameStatus::kDropped},
        {"exactly filling the payload", payloadOf("/recstream4Jpegs?l0=150&l3=150&", 300),
         FrameStatus::kPictures},
    };
    for (const auto& c : cases) {
        const ParsedFrame frame = parseFrame(c.payload);
        EXPECT_EQ(frame.status, c.status) << c.name;
        if (c.status == FrameStatus::kPictures)
            continue;
        // A refused frame reports no pictures and no silent camera, and counts all four cameras as
        // missing.
        EXPECT_TRUE(frame.pictures().empty()) << c.name;
        EXPECT_EQ(frame.silent, (std::array<bool, 4>{})) << c.name;
        EXPECT_EQ(frame.missing, 4) << c.name;
    }
}

// Pictures under 100 bytes are ignored even when their length matches the slot's last one. A
// repeat is judged by length alone: 5000 after 4999 counts as new.
TEST(PictureFeed, IgnoresShortPicturesAndTakesTheSlotsLastLengthForARepeat) {
    const struct {
        std::int32_t length;
        std::int32_t last;
        PictureFeed feed;
    } cases[] = {
        {99, 0, PictureFeed::kIgnored},  {99, 99, PictureFeed::kIgnored},
        {100, 0, PictureFeed::kNew},     {100, 100, PictureFeed::kRepeat},
        {5000, 4999, PictureFeed::kNew}, {5000, 5000, PictureFeed::kRepeat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureFeed(c.length, c.last), c.feed) << c.length << " after " << c.last;
}

TEST(FrameAssembler, FillsAFrameOverManyReadsAndCountsEachByteOnce) {
    const Bytes payload = payloadOf("/recstream4Jpegs?l1=120&l3=130&", 250);
    const Bytes packet = packetOf(payload);
    for (std::size_t piece : {1u, 5u, 7u, 100u, 1000u}) {
        FrameAssembler assembler;
        // Feeding all but the last byte leaves 449 of the 450 payload bytes in and one byte of
        // space, whatever the piece size, including 1 and sizes larger than the packet.
        const FeedLog log = feed(assembler, std::span(packet).first(packet.size() - 1), piece);
        EXPECT_TRUE(log.frames.empty()) << piece;
        EXPECT_EQ(assembler.receivedLength(), 449) << piece;
        EXPECT_EQ(assembler.payloadSpace().size(), 1u);

        const FeedLog last = feed(assembler, std::span(packet).last(1), piece);
        ASSERT_EQ(last.frames.size(), 1u) << piece;
        EXPECT_EQ(last.payloads[0], payload);
        // The second picture (camera 3) starts after the 200-byte block and camera 1's 120 bytes,
        // at 320.
        EXPECT_EQ(last.frames[0].pictures()[1].offset, 320u);
        EXPECT_EQ(assembler.bytesRead(), 462) << piece;
        EXPECT_EQ(assembler.bytesError(), 0) << piece;
        EXPECT_TRUE(assembler.waitingForPrefix());
    }

    // The longest frame fits the one buffer.
    FrameAssembler assembler;
    // A 200-byte block plus 299799 picture bytes is a 299999-byte payload, the largest accepted
    // length, and a 300011-byte packet.
    const Bytes longest = packetOf(payloadOf("/recstream4Jpegs?l2=299799&", 299'799));
    const FeedLog log = feed(assembler, longest, 65536);
    ASSERT_EQ(log.frames.size(), 1u);
    EXPECT_EQ(log.frames[0].status, FrameStatus::kPictures);
    EXPECT_EQ(assembler.bytesRead(), 300'011);
}

TEST(FrameAssembler, StaysOutOfStepAfterABadMagicUntilAPrefixLinesUp) {
    const Bytes good = packetOf(payloadOf("/recstream4Jpegs?l0=100&", 100));
    // 5 stray bytes and a packet of 223 bytes: 19 misread prefixes, then the next lines up.
    const Bytes skipped = packetOf(payloadOf("/recstream4Jpegs?l0=11&", 11));
    ASSERT_EQ(skipped.size(), 223u);
    Bytes stream = good;
    stream.insert(stream.end(), 5, std::byte{0x7F});
    stream.insert(stream.end(), skipped.begin(), skipped.end());
    stream.insert(stream.end(), good.begin(), good.end());

    FrameAssembler assembler;
    const FeedLog log = feed(assembler, stream, 64);
    std::vector<PrefixCheck> expected{PrefixCheck::kAccepted};
    expected.insert(expected.end(), 19, PrefixCheck::kBadMagic);
    expected.push_back(PrefixCheck::kAccepted);
    EXPECT_EQ(log.prefixes, expected);
    EXPECT_EQ(log.frames.size(), 2u);
    // Stray and discarded bytes count as read too, so the read total equals the stream's full
    // length.
    EXPECT_EQ(assembler.bytesRead(), std::int64_t(stream.size()));
    EXPECT_EQ(assembler.bytesError(), 19 * 12);
}

TEST(FrameAssembler, CountsTheBytesItThrowsAway) {
    const Bytes good = packetOf(payloadOf("/recstream4Jpegs?l0=100&", 100));

    // A partial prefix given up on, then a whole frame.
    FrameAssembler assembler;
    feed(assembler, std::span(good).first(7), 7);
    // The 7 bytes of prefix already taken count as errors; afterwards a whole packet is still
    // assembled normally, and the read total includes those 7 bytes.
    assembler.dropPartialPrefix();
    EXPECT_EQ(assembler.bytesError(), 7);
    EXPECT_EQ(feed(assembler, good, 50).frames.size(), 1u);
    EXPECT_EQ(assembler.bytesRead(), 7 + 312);
    EXPECT_EQ(assembler.bytesError(), 7);

    // Frames that are not frames or are dropped: their whole packets; an all-silent one is
    // not an error.
    const struct {
        const char* header;
        FrameStatus status;
        std::int64_t error;
    } cases[] = {
        {"/getstream4Jpegs?l0=100&", FrameStatus::kNotAFrame, 312},
        {"/recstream4Jpegs?l0=101&", FrameStatus::kDropped, 312},
        {"/recstream4Jpegs?l0=-10&", FrameStatus::kDropped, 312},
        {"/recstream4Jpegs?", FrameStatus::kAllSilent, 0},
    };
    for (const auto& c : cases) {
        FrameAssembler fresh;
        const FeedLog log = feed(fresh, packetOf(payloadOf(c.header, 100)), 40);
        ASSERT_EQ(log.frames.size(), 1u) << c.header;
        EXPECT_EQ(log.frames[0].status, c.status) << c.header;
        EXPECT_EQ(fresh.bytesError(), c.error) << c.header;
        EXPECT_EQ(fresh.bytesRead(), 312) << c.header;
    }
}

TEST(FrameAssembler, ResetForgetsAPendingFrame) {
    const Bytes good = packetOf(payloadOf("/recstream4Jpegs?l0=100&", 100));
    FrameAssembler assembler;
    // The first 100 bytes are the 12-byte prefix and 88 payload bytes, which leaves the assembler
    // partway through a payload.
    feed(assembler, std::span(good).first(100), 100);
    EXPECT_FALSE(assembler.waitingForPrefix());
    assembler.reset();
    // After the reset the full 12-byte prefix space is open again, so the same packet fed from its
    // start assembles into one frame.
    EXPECT_TRUE(assembler.waitingForPrefix());
    EXPECT_EQ(assembler.prefixSpace().size(), 12u);
    EXPECT_EQ(feed(assembler, good, 312).frames.size(), 1u);
}

}  // namespace
