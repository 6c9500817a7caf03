#pragma once
// The bytes of the four-camera frame protocol: the request packet a client sends and the
// frame packets the server answers with, including the broken packets of the fault modes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tools/demo-service/faults.h"

namespace demo {

inline constexpr std::uint64_t kFrameMagic = 1234123456;
inline constexpr std::size_t kPrefixSize = 12;
inline constexpr std::size_t kTextBlockSize = 200;
inline constexpr std::string_view kRequestStart = "/getstream4Jpegs?deviceid=";
inline constexpr std::string_view kFrameHeaderStart = "/recstream4Jpegs";

struct FramePrefix {
    std::uint64_t magic = 0;
    std::int32_t length = 0;
};

FramePrefix readPrefix(const unsigned char (&bytes)[kPrefixSize]);

struct StreamRequest {
    std::string text;    // the request text, up to its first zero byte
    std::string serial;  // the device asked for
};

// The request in a 200-byte text block, or why it is refused.
std::variant<StreamRequest, std::string> readRequest(std::string_view textBlock);

// The request packet for `serial`, as the app sends it.
std::string requestPacket(std::string_view serial);

// A frame packet carrying `pictures` (cameras 1 to 4; "" for a silent camera). Faults that
// concern one packet's content (magic, lengths, header) are applied; the others leave it
// well formed.
std::string framePacket(const std::array<std::string, 4>& pictures, Fault fault = Fault::None);

}  // namespace demo
