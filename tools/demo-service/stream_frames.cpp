/*
 * Builds and parses the byte packets of the four-camera frame protocol. Every packet is a 12-byte
 * prefix, an 8-byte big-endian magic followed by a 4-byte big-endian length, and then the payload.
 * Both the request text and the frame header travel in a zero-padded 200-byte text block.
 * framePacket works out the announced picture lengths, which a fault may falsify, and writes them
 * into the header as l0 to l3. It then appends the pictures and applies the payload-size and magic
 * faults. readPrefix and readRequest parse a client's request packet on the server side.
 */
#include "tools/demo-service/stream_frames.h"

#include <algorithm>

namespace demo {
namespace {

// Writes the low `bytes` bytes of value, most significant first; 0x0102 with bytes 4 gives 00 00
// 01 02.
void putBigEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string prefix(std::uint64_t magic, std::int32_t length) {
    std::string out;
    putBigEndian(out, magic, 8);
    putBigEndian(out, static_cast<std::uint32_t>(length), 4);
    return out;
}

// Longer text is cut and shorter text is padded with zero bytes, so the block is always exactly
// kTextBlockSize; readers stop at the first zero.
std::string textBlock(std::string_view text) {
    std::string block(text.substr(0, kTextBlockSize));
    block.resize(kTextBlockSize, '\0');
    return block;
}

// The lengths the header announces; the fault modes lie about some of them.
std::array<long long, 4> announcedLengths(const std::array<std::string, 4>& pictures, Fault fault) {
    std::array<long long, 4> lengths{};
    for (std::size_t i = 0; i < 4; ++i)
        lengths[i] = static_cast<long long>(pictures[i].size());
    // firstSent points at the first camera with a nonempty picture, or at end when every camera is
    // silent.
    auto firstSent = lengths.begin();
    while (firstSent != lengths.end() && *firstSent == 0)
        ++firstSent;
    switch (fault) {
        case Fault::StreamZeroLengths:
            lengths.fill(0);
            break;
        case Fault::StreamNegativeLength:
            // Only a nonzero length can be made negative, so with every camera silent camera 1 is
            // announced as -1000 instead.
            if (firstSent != lengths.end())
                *firstSent = -*firstSent;
            else
                lengths[0] = -1000;
            break;
        case Fault::StreamLengthPastPayload: {
            // Searching from the back finds the last sent picture; with every camera silent,
            // camera 4 gets the extra 1000.
            auto lastSent =
                std::find_if(lengths.rbegin(), lengths.rend(), [](long long n) { return n != 0; });
            *(lastSent != lengths.rend() ? lastSent : lengths.rbegin()) += 1000;
            break;
        }
        default:
            break;
    }
    return lengths;
}

}  // namespace

// The length bits are read as unsigned and then cast, so a prefix carrying FF FF FF FF yields -1.
FramePrefix readPrefix(const unsigned char (&bytes)[kPrefixSize]) {
    FramePrefix prefix;
    for (std::size_t i = 0; i < 8; ++i)
        prefix.magic = (prefix.magic << 8) | bytes[i];
    std::uint32_t length = 0;
    for (std::size_t i = 8; i < kPrefixSize; ++i)
        length = (length << 8) | bytes[i];
    prefix.length = static_cast<std::int32_t>(length);
    return prefix;
}

std::variant<StreamRequest, std::string> readRequest(std::string_view textBlock) {
    StreamRequest request;
    request.text = std::string(textBlock.substr(0, textBlock.find('\0')));
    if (!request.text.starts_with(kRequestStart))
        return "the request does not ask for a stream";
    const std::string_view rest = std::string_view(request.text).substr(kRequestStart.size());
    // The serial runs from after the request start to the first '&' or the end;
    // "/getstream4Jpegs?deviceid=AB12&idx=0" gives "AB12".
    request.serial = std::string(rest.substr(0, rest.find('&')));
    if (request.serial.empty())
        return "the request names no device";
    return request;
}

std::string requestPacket(std::string_view serial) {
    std::string text(kRequestStart);
    text.append(serial).append("&idx=0&ver=iPhone09Beta");
    return prefix(kFrameMagic, static_cast<std::int32_t>(kTextBlockSize)) + textBlock(text);
}

std::string framePacket(const std::array<std::string, 4>& pictures, Fault fault) {
    const std::array<long long, 4> lengths = announcedLengths(pictures, fault);
    // With lengths 5, 0, 7, 0 the header reads "/recstream4Jpegs?l0=5&l1=0&l2=7&l3=0&".
    std::string header(fault == Fault::StreamBadHeader ? "/livestream4Jpegs" : kFrameHeaderStart);
    for (std::size_t i = 0; i < 4; ++i)
        header +=
            (i == 0 ? "?l" : "l") + std::to_string(i) + "=" + std::to_string(lengths[i]) + "&";

    std::string payload = textBlock(header);
    if (fault != Fault::StreamZeroLengths)
        for (const std::string& picture : pictures)
            payload += picture;
    // Length199 leaves a payload one byte short of the text block; Length300000 pads with zeros or
    // cuts to exactly 300,000 bytes.
    if (fault == Fault::StreamLength199)
        payload.resize(199);
    if (fault == Fault::StreamLength300000)
        payload.resize(300'000, '\0');

    // The prefix length always matches the payload actually sent, so only the magic and the header
    // can lie.
    const std::uint64_t magic = fault == Fault::StreamBadMagic ? kFrameMagic + 1 : kFrameMagic;
    return prefix(magic, static_cast<std::int32_t>(payload.size())) + payload;
}

}  // namespace demo
