/*
 * Builds the info panel lines of a stream screen from StreamStatistics and keeps a millisecond
 * clock based on the run loop. Each helper returns an empty string for an unset or zero figure, so
 * infoText can join them all and absent figures simply drop out of the panel.
 */
#include "streaming/stream_statistics.h"

#include "platform/environment.h"
#include "platform/format.h"

namespace streaming {

std::int64_t getTime() {
    // The conversion truncates toward zero.
    return static_cast<std::int64_t>(platform::env().runLoop->absoluteTime() * 1000);
}

std::string getTimeConsumed(const std::string& label, std::int64_t start, std::int64_t end) {
    // A moment of 0 is unset, so no duration is shown.
    if (end < start || start == 0 || end == 0)
        return {};
    const auto d = static_cast<std::int32_t>(end - start);
    // 5000 gives "5000 ms", 5001 gives "5 s" and 12999 gives "12 s", because the division
    // truncates.
    if (d < 5001)
        return platform::format("\n%@: \t%d ms", label, d);
    return platform::format("\n%@: \t%d s", label, d / 1000);
}

std::string addInfo(const std::string& label, float value) {
    if (value == 0.0f)
        return {};
    return platform::format("\r%@: \t%.1f", label, value);
}

std::string addInfoI(const std::string& label, std::int32_t value) {
    if (value == 0)
        return {};
    return platform::format("\r%@: \t%d", label, value);
}

std::string addInfoS(const std::string& label, std::int64_t bytes) {
    if (bytes == 0)
        return {};
    // Shown as 32-bit numbers, as "%d" reads them.
    if (bytes <= 4'999)
        return platform::format("\r%@: \t%d bytes", label, static_cast<std::int32_t>(bytes));
    if (bytes <= 4'999'999)
        return platform::format("\r%@: \t%d kb", label, static_cast<std::int32_t>(bytes / 1024));
    if (bytes <= 4'999'999'999)
        return platform::format("\r%@: \t%d mb", label,
                                static_cast<std::int32_t>(bytes / 1'048'576));
    return platform::format("\r%@: \t%d gb", label,
                            static_cast<std::int32_t>(bytes / 1'073'741'824));
}

std::string infoServerAddress(bool sockets, const std::string& streamHost,
                              const std::string& serviceBaseURL) {
    // Socket mode names the stream host on a fixed port; HTTP mode names the service base URL.
    return sockets ? streamHost + ":8080" : serviceBaseURL;
}

std::string infoTitle(const StreamStatistics& statistics) {
    // Any recorded connect-to-receive moment counts as connected.
    return statistics.timer_after_connect_before_receive != 0 ? "Connected" : "Not Connected";
}

std::string infoText(const StreamStatistics& s, const std::string& serverAddress,
                     std::int64_t now) {
    std::string text = "Server:\t" + serverAddress;
    text +=
        getTimeConsumed("Connection", s.timer_before_connect, s.timer_after_connect_before_receive);
    text +=
        getTimeConsumed("Handshake", s.timer_after_connect_before_receive, s.timer_after_handshake);
    // The first frame is timed from before the connect, so it includes the connection and the
    // handshake.
    text += getTimeConsumed("First frame", s.timer_before_connect,
                            s.timer_after_successful_frame_received);
    text += addInfoI("Frames", static_cast<std::int32_t>(s.frames_successful));
    text += addInfoI("Repeated", static_cast<std::int32_t>(s.frames_repeated));
    text += addInfoS("Recevied", s.bytes_read);
    text += addInfoS("Errors", s.bytes_error);
    // Both rates are averages over the time since the recorded frame moment; with less than 1 ms
    // or no frames they are left out.
    const std::int64_t elapsed = now - s.timer_after_successful_frame_received;
    if (elapsed >= 1 && s.frames_successful != 0) {
        // Rates in single precision.
        const auto ms = static_cast<float>(elapsed);
        const float fps = static_cast<float>(s.frames_successful) * 1000.0f / ms;
        // The factor is 1/1024, so the result is kb per second. 2,048,000 bytes over 2000 ms gives
        // 1000.0, and 50 frames over the same time give an FPS of 25.0.
        const float speed = static_cast<float>(s.bytes_read) * 1000.0f / ms * 0.0009765625f;
        text += addInfo("FPS", fps);
        text += addInfo("Speed (kb)", speed);
    }
    return text;
}

}  // namespace streaming
