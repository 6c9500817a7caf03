#pragma once
// The stream screen's statistics: its millisecond clock, the figures the stream handlers and
// the snapshot polls write, and the lines of the info panel that shows them.

#include <cstdint>
#include <string>

namespace streaming {

// Milliseconds since 2001-01-01 00:00 UTC on the run loop's absolute clock, truncated
// toward zero.
std::int64_t getTime();

// The figures of one stream screen. Moments are getTime() values; 0 means unset or none.
struct StreamStatistics {
    std::int64_t timer_before_connect = 0;
    std::int64_t timer_after_connect_before_receive = 0;
    std::int64_t timer_after_handshake = 0;
    std::int64_t timer_after_successful_frame_received = 0;
    std::int64_t frames_successful = 0;
    std::int64_t frames_repeated = 0;
    std::int64_t bytes_read = 0;
    std::int64_t bytes_error = 0;

    // A new stream screen starts from zero.
    void reset() { *this = StreamStatistics{}; }
};

// Sets `moment` to `now` unless it is set already: the first occurrence is what counts.
inline void setIfUnset(std::int64_t& moment, std::int64_t now) {
    if (moment == 0)
        moment = now;
}

// "\n<label>: \t<d> ms" for up to 5000 ms, else whole seconds with "s"; the duration is
// taken as 32 bits. Empty when either end is unset or `end` comes before `start`.
std::string getTimeConsumed(const std::string& label, std::int64_t start, std::int64_t end);
// "\r<label>: \t<value>" with one decimal; empty for 0.
std::string addInfo(const std::string& label, float value);
// "\r<label>: \t<value>"; empty for 0.
std::string addInfoI(const std::string& label, std::int32_t value);
// "\r<label>: \t<n> <unit>" in bytes below 5000, then kb, mb and gb (units of 1024) below
// 5 million, 5 billion and beyond; empty for 0.
std::string addInfoS(const std::string& label, std::int64_t bytes);

// The address on the panel's server line: the stream server's on port 8080 in socket mode,
// the service's base URL in HTTP mode.
std::string infoServerAddress(bool sockets, const std::string& streamHost,
                              const std::string& serviceBaseURL);
// The panel's title: "Connected" once the socket reported itself open.
std::string infoTitle(const StreamStatistics& statistics);
// The panel's text at `now`: the server line, the durations, the counts and sizes, and,
// once a picture has come and time has passed since, the picture rate and the speed.
std::string infoText(const StreamStatistics& statistics, const std::string& serverAddress,
                     std::int64_t now);

}  // namespace streaming
