#pragma once
// Frame packets as the stream server sends them, for tests that feed a scripted socket.

#include <array>
#include <cstdint>
#include <string>

#include "streaming/frame_protocol.h"

namespace frame_packets {

inline std::string prefix(std::int32_t length) {
    const streaming::FramePrefix bytes = streaming::framePrefix(length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A frame packet: `header` filled up to 200 bytes, then `pictures` back to back.
inline std::string packet(std::string header, const std::string& pictures = {}) {
    header.resize(streaming::kTextBlockSize, '\0');
    const std::string payload = header + pictures;
    return prefix(static_cast<std::int32_t>(payload.size())) + payload;
}

// A frame with a picture for each camera given; the others are absent from the header.
inline std::string frame(const std::array<std::string, streaming::kCameraCount>& pictures) {
    std::string header = "/recstream4Jpegs?";
    std::string bytes;
    for (int camera = 0; camera < streaming::kCameraCount; ++camera) {
        if (pictures[camera].empty())
            continue;
        header +=
            "l" + std::to_string(camera) + "=" + std::to_string(pictures[camera].size()) + "&";
        bytes += pictures[camera];
    }
    return packet(header, bytes);
}

}  // namespace frame_packets
