// The stream statistics: the millisecond clock on the headless runtime, each kind of line at
// its boundaries, and the info panel's text and title.

#include "streaming/stream_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/headless/headless_runtime.h"

namespace {

using streaming::StreamStatistics;

constexpr std::int64_t T = 820'454'400'000;  // 2027-01-01 on the millisecond clock

// The 0.0009 s step adds 0.9 ms, which truncates away, so the clock still reads T + 1500.
TEST(StreamClockTest, MillisecondsOnTheAbsoluteClockTruncatedTowardZero) {
    platform::headless::HeadlessRuntime runtime;
    const std::int64_t start = streaming::getTime();
    EXPECT_EQ(start, T);
    runtime.advance(1.5);
    EXPECT_EQ(streaming::getTime(), T + 1500);
    runtime.advance(0.0009);
    EXPECT_EQ(streaming::getTime(), T + 1500);

    // Before 2001 the clock is negative (-1.4991 s here): truncation moves toward zero.
    runtime.runLoop().setAbsoluteEpoch(-3.0);
    // 1.5009 s after an epoch of -3.0 s is -1499.1 ms. Truncation gives -1499, where flooring
    // would give -1500.
    EXPECT_EQ(streaming::getTime(), -1499);
}

TEST(StreamStatisticsTest, MomentsKeepTheirFirstSettingAndResetClearsEverything) {
    std::int64_t moment = 0;
    // A moment of 0 counts as unset. The first call writes T, and the second leaves it alone.
    streaming::setIfUnset(moment, T);
    streaming::setIfUnset(moment, T + 40);
    EXPECT_EQ(moment, T);

    StreamStatistics s{T, T + 1, T + 2, T + 3, 4, 5, 6, 7};
    // reset() returns all four moments and all four counters to 0.
    s.reset();
    EXPECT_EQ(s.timer_before_connect, 0);
    EXPECT_EQ(s.timer_after_connect_before_receive, 0);
    EXPECT_EQ(s.timer_after_handshake, 0);
    EXPECT_EQ(s.timer_after_successful_frame_received, 0);
    EXPECT_EQ(s.frames_successful, 0);
    EXPECT_EQ(s.frames_repeated, 0);
    EXPECT_EQ(s.bytes_read, 0);
    EXPECT_EQ(s.bytes_error, 0);
}

TEST(StreamInfoLinesTest, Durations) {
    struct Case {
        std::int64_t start, end;
        const char* expected;
    };
    // Up to 5000 ms the time shows in ms; above that it shows whole seconds, truncated (65999
    // gives 65 s). Only the low 32 bits of the difference count: 2^32 + 7 gives 7 ms. A zero
    // moment, or an end before the start, gives an empty line.
    const Case cases[] = {
        {T, T + 5000, "\nConnection: \t5000 ms"},
        {T, T + 5001, "\nConnection: \t5 s"},
        {T, T + 65999, "\nConnection: \t65 s"},
        {T, T, "\nConnection: \t0 ms"},
        {T, T + 4'294'967'296 + 7, "\nConnection: \t7 ms"},  // 32 bits of the difference
        {0, T + 100, ""},
        {T, 0, ""},
        {T + 100, T, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end - c.start);
        EXPECT_EQ(streaming::getTimeConsumed("Connection", c.start, c.end), c.expected);
    }
}

TEST(StreamInfoLinesTest, Sizes) {
    struct Case {
        std::int64_t bytes;
        const char* expected;
    };
    // Each unit is used below 5000 and divides by 1024 above it, truncated. 5000 bytes gives 4 kb,
    // 4,999,999 gives 4882 kb, 5,000,000 gives 4 mb, and 5,000,000,000 gives 4 gb. Zero gives an
    // empty line.
    const Case cases[] = {
        {0, ""},
        {4'999, "\rRecevied: \t4999 bytes"},
        {5'000, "\rRecevied: \t4 kb"},
        {4'999'999, "\rRecevied: \t4882 kb"},
        {5'000'000, "\rRecevied: \t4 mb"},
        {4'999'999'999, "\rRecevied: \t4768 mb"},
        {5'000'000'000, "\rRecevied: \t4 gb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(streaming::addInfoS("Recevied", c.bytes), c.expected);
    }
}

TEST(StreamInfoLinesTest, CountsAndDecimals) {
    // Integer lines drop only 0 and keep negatives. Decimal lines use one decimal place, so 12.34
    // shows as 12.3.
    EXPECT_EQ(streaming::addInfoI("Frames", 0), "");
    EXPECT_EQ(streaming::addInfoI("Frames", 37), "\rFrames: \t37");
    EXPECT_EQ(streaming::addInfoI("Frames", -2), "\rFrames: \t-2");

    EXPECT_EQ(streaming::addInfo("FPS", 0.0f), "");
    EXPECT_EQ(streaming::addInfo("FPS", 12.34f), "\rFPS: \t12.3");
    // Only an exact zero is left out.
    EXPECT_EQ(streaming::addInfo("FPS", 0.04f), "\rFPS: \t0.0");
}

TEST(StreamInfoPanelTest, FilledRecord) {
    StreamStatistics s;
    s.timer_before_connect = T;
    s.timer_after_connect_before_receive = T + 120;
    s.timer_after_handshake = T + 165;
    s.timer_after_successful_frame_received = T + 6200;
    s.frames_successful = 50;
    s.frames_repeated = 3;
    s.bytes_read = 1'024'000;
    s.bytes_error = 12;

    // Connection is 120 - 0 = 120 ms, and handshake is 165 - 120 = 45 ms. First frame counts from
    // before-connect: 6200 ms is above 5000, so it shows as 6 s. 1,024,000 bytes / 1024 = 1000 kb.
    // The first frame came 10,000 ms before the given time: 50 frames / 10 s = 5.0 FPS, and 1000
    // kb / 10 s = 100.0.
    EXPECT_EQ(streaming::infoText(s, "10.0.0.5:8080", T + 16200),
              "Server:\t10.0.0.5:8080"
              "\nConnection: \t120 ms"
              "\nHandshake: \t45 ms"
              "\nFirst frame: \t6 s"
              "\rFrames: \t50"
              "\rRepeated: \t3"
              "\rRecevied: \t1000 kb"
              "\rErrors: \t12 bytes"
              "\rFPS: \t5.0"
              "\rSpeed (kb): \t100.0");
    EXPECT_EQ(streaming::infoTitle(s), "Connected");
}

TEST(StreamInfoPanelTest, FreshRecordShowsOnlyTheServer) {
    const StreamStatistics fresh;
    // All moments and counters are zero, so only the server line remains, with no separator after
    // it.
    EXPECT_EQ(streaming::infoText(fresh, "10.0.0.5:8080", T), "Server:\t10.0.0.5:8080");
    EXPECT_EQ(streaming::infoTitle(fresh), "Not Connected");
}

TEST(StreamInfoPanelTest, SnapshotModeHasNoConnectionNorHandshake) {
    StreamStatistics s;
    s.timer_before_connect = T;
    s.timer_after_handshake = T + 300;
    s.timer_after_successful_frame_received = T + 300;
    s.frames_successful = 4;
    s.bytes_read = 4'000;

    const std::string server =
        streaming::infoServerAddress(false, "10.0.0.5", "http://service.example/api/");
    // With no connect moment, the connection and handshake lines drop out. First frame is 300 - 0
    // = 300 ms. The title stays Not Connected even though frames arrived.
    EXPECT_EQ(streaming::infoText(s, server, T + 300),
              "Server:\thttp://service.example/api/"
              "\nFirst frame: \t300 ms"
              "\rFrames: \t4"
              "\rRecevied: \t4000 bytes");
    EXPECT_EQ(streaming::infoTitle(s), "Not Connected");
    EXPECT_EQ(streaming::infoServerAddress(true, "10.0.0.5", "http://service.example/api/"),
              "10.0.0.5:8080");
}

// The rate lines: frames and bytes over the time since the first picture.
TEST(StreamInfoPanelTest, RateLines) {
    struct Case {
        std::int64_t frames, bytes, elapsed;
        const char* expected;
    };
    const Case cases[] = {
        {50, 1'024'000, 10'000, "\rFPS: \t5.0\rSpeed (kb): \t100.0"},
        {3, 0, 7'000, "\rFPS: \t0.4"},  // no bytes: the speed of 0 is left out
        {1, 1'024, 1, "\rFPS: \t1000.0\rSpeed (kb): \t1000.0"},
        {0, 1'024'000, 10'000, ""},  // no picture accepted yet
        {5, 1'024, 0, ""},
        {5, 1'024, -20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frames << " frames, " << c.bytes << " bytes over " << c.elapsed << " ms");
        StreamStatistics s;
        s.timer_after_successful_frame_received = T;
        s.frames_successful = c.frames;
        s.bytes_read = c.bytes;
        // The time given is before the first frame, so counts has no rate lines. The difference
        // from it isolates the rate lines. For example, 3 frames over 7 s is 0.43, shown as 0.4,
        // and 1024 bytes in 1 ms is 1000.0 kb per second.
        const std::string counts = streaming::infoText(s, "h", T - 1'000'000);
        EXPECT_EQ(streaming::infoText(s, "h", T + c.elapsed), counts + c.expected);
    }
}

}  // namespace
