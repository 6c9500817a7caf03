// The socket frame stream on the headless runtime: the request, the overlay and the
// statistics, frames paced in virtual time, refused prefixes, split frames, a stream out of
// step, a broken or ended connection, a server that never answers, never sends a picture or
// stalls inside a frame, the screen leaving, the owner going mid-read and a later session
// taking over.

#include "streaming/socket_frame_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "streaming/camera_slots.h"
#include "streaming/frame_protocol.h"
#include "tests/streaming/frame_packets.h"
#include "tests/support/test_pictures.h"

namespace streaming {
namespace {

using platform::ConnectOutcome;
using Sockets = platform::headless::ScriptedSockets;

const std::string kHost = "stream.test";
constexpr int kPort = 8080;

using testing_support::greyJpeg;

using frame_packets::frame;
using frame_packets::packet;
using frame_packets::prefix;

const std::string kSilentHeader = "/recstream4Jpegs?l0=0&l1=0&l2=0&l3=0&";

class RecordingClient final : public SocketFrameStreamClient {
  public:
    void showProgress(const std::string& text) override { overlay.push_back("show " + text); }
    void endProgress(const std::string& text) override { overlay.push_back("end " + text); }
    void failProgress(const std::string& text) override { overlay.push_back("fail " + text); }
    StreamStatistics& streamStatistics() override { return statistics; }
    void picturesOffered() override { ++offers; }
    void sessionEnded() override { ++endings; }

    std::vector<std::string> overlay;
    int offers = 0;
    int endings = 0;
    StreamStatistics statistics;
};

class SocketFrameStreamTest : public ::testing::Test {
  protected:
    void SetUp() override { cameraSlots().initStreamingVars(); }
    void TearDown() override {
        stream.reset();
        cameraSlots().closeStreams();
    }

    void play(std::vector<Sockets::Step> steps, ConnectOutcome connect = ConnectOutcome::Connected,
              double connectDelay = 0) {
        runtime.sockets().script(
            kHost, kPort, {.connect = connect, .connectDelay = connectDelay, .steps = steps});
    }
    void start(const std::string& serial = "ABC") {
        started = runtime.runLoop().now();
        stream->startSocketsStreaming(kHost, kPort, serial);
    }
    // Moves the clock to `seconds` after the start.
    void advanceTo(double seconds) { runtime.advance(started + seconds - runtime.runLoop().now()); }
    bool hasPicture(int camera) const {
        return cameraSlots().currentImage(camera).decoded() != nullptr;
    }

    platform::headless::HeadlessRuntime runtime;
    RecordingClient client;
    std::unique_ptr<SocketFrameStream> stream = std::make_unique<SocketFrameStream>(client);
    double started = 0;
};

TEST_F(SocketFrameStreamTest, SendsTheRequestOnceAndReportsTheSessionsMoments) {
    play({Sockets::bytes(frame({greyJpeg(8), "", "", ""})),
          Sockets::bytes(frame({greyJpeg(16), "", "", ""}))},
         ConnectOutcome::Connected, 0.5);
    start("ABC");
    advanceTo(5);

    const auto connections = runtime.sockets().connections();
    ASSERT_EQ(connections.size(), 1u);
    const std::string text = "/getstream4Jpegs?deviceid=ABC&idx=0&ver=iPhone09Beta";
    ASSERT_EQ(text.size(), 52u);
    EXPECT_EQ(connections[0].written,
              std::string("\x00\x00\x00\x00\x49\x8F\x3A\xC0\x00\x00\x00\xC8", 12) + text +
                  std::string(148, '\0'));
    EXPECT_FALSE(connections[0].closedAt);

    // "Receiving.." comes with the first prefix only: the next one follows a picture.
    EXPECT_EQ(client.overlay, (std::vector<std::string>{"show Connecting to Server",
                                                        "show Sending..", "end Receiving.."}));
    const StreamStatistics& s = client.statistics;
    EXPECT_NE(s.timer_before_connect, 0);
    EXPECT_NEAR(s.timer_after_connect_before_receive - s.timer_before_connect, 500, 1);
    EXPECT_NEAR(s.timer_after_handshake - s.timer_before_connect, 520, 1);
    EXPECT_NEAR(s.timer_after_successful_frame_received - s.timer_before_connect, 520, 1);
    EXPECT_EQ(s.frames_successful, 2);
    EXPECT_EQ(s.bytes_error, 0);
    EXPECT_TRUE(stream->isOpen());
}

TEST_F(SocketFrameStreamTest, FrameWithCamerasOneAndThreePausesForTheTwoSilentOnes) {
    const std::string one = greyJpeg(8), three = greyJpeg(16), two = greyJpeg(24);
    const std::string first = frame({one, "", three, ""});
    const std::string second = frame({"", two, "", ""});
    play({Sockets::bytes(first), Sockets::bytes(second)});
    start();

    advanceTo(0.021);
    EXPECT_TRUE(hasPicture(0));
    EXPECT_TRUE(hasPicture(2));
    EXPECT_EQ(cameraSlots().lastImageLength(0), static_cast<std::int32_t>(one.size()));
    EXPECT_EQ(cameraSlots().lastImageLength(2), static_cast<std::int32_t>(three.size()));
    EXPECT_EQ(cameraSlots().silenceCount(1), 1);
    EXPECT_EQ(cameraSlots().silenceCount(3), 1);
    EXPECT_EQ(cameraSlots().silenceCount(0), 0);
    EXPECT_EQ(client.statistics.bytes_read, static_cast<std::int64_t>(first.size()));

    // 100 ms for the two silent cameras, then 20 ms before the next prefix.
    advanceTo(0.139);
    EXPECT_FALSE(hasPicture(1));
    advanceTo(0.141);
    EXPECT_TRUE(hasPicture(1));
    EXPECT_EQ(cameraSlots().silenceCount(3), 2);
    EXPECT_EQ(client.statistics.bytes_read,
              static_cast<std::int64_t>(first.size() + second.size()));
}

TEST_F(SocketFrameStreamTest, FrameWithAllLengthsZeroSilencesEveryCameraAndPauses200ms) {
    play({Sockets::bytes(packet(kSilentHeader)), Sockets::bytes(frame({greyJpeg(8), "", "", ""}))});
    start();

    advanceTo(0.021);
    for (int camera = 0; camera < kCameraCount; ++camera)
        EXPECT_EQ(cameraSlots().silenceCount(camera), 1) << camera;
    advanceTo(0.239);
    EXPECT_FALSE(hasPicture(0));
    advanceTo(0.241);
    EXPECT_TRUE(hasPicture(0));
    EXPECT_EQ(client.statistics.bytes_error, 0);
}

TEST_F(SocketFrameStreamTest, FrameLengthsOutsideTheRangeAreRefused) {
    struct Case {
        std::int32_t length;
        bool accepted;
    };
    const Case cases[] = {{199, false}, {200, true}, {299'999, true}, {300'000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        stream = std::make_unique<SocketFrameStream>(client);
        client.statistics.reset();
        client.overlay.clear();
        cameraSlots().initStreamingVars();
        std::string bytes = prefix(c.length);
        if (c.accepted) {
            std::string payload = kSilentHeader;
            payload.resize(static_cast<std::size_t>(c.length), '\0');
            bytes += payload;
        }
        play({Sockets::bytes(bytes)});
        start();
        advanceTo(1);

        EXPECT_EQ(client.statistics.bytes_read, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(client.statistics.bytes_error, c.accepted ? 0 : 12);
        EXPECT_EQ(cameraSlots().silenceCount(0), c.accepted ? 1 : 0);
        // The magic was right either way: the server answered.
        EXPECT_NE(client.statistics.timer_after_handshake, 0);
        EXPECT_EQ(client.overlay.back(), "end Receiving..");
    }
}

TEST_F(SocketFrameStreamTest, FrameSplitAcrossReadsAndEventsCountsEachByteOnce) {
    const std::string bytes = frame({"", greyJpeg(16), "", ""});
    // The prefix in three pieces, the payload in pieces of 3 bytes: more than one event's
    // 100 attempts can take.
    std::vector<Sockets::Step> steps;
    for (std::size_t at = 0; at < kPrefixSize; at += 4)
        steps.push_back(Sockets::bytes(bytes.substr(at, 4)));
    for (std::size_t at = kPrefixSize; at < bytes.size(); at += 3)
        steps.push_back(Sockets::bytes(bytes.substr(at, 3)));
    ASSERT_GT(steps.size(), 3u + 100u);
    play(steps);
    start();

    // Three prefix attempts, 20 ms before each, then 100 payload pieces; the counters go out
    // as the event ends.
    advanceTo(0.059);
    EXPECT_EQ(client.statistics.bytes_read, 0);
    advanceTo(0.061);
    EXPECT_EQ(client.statistics.bytes_read, 12 + 300);
    EXPECT_FALSE(hasPicture(1));

    advanceTo(1);
    EXPECT_TRUE(hasPicture(1));
    EXPECT_EQ(client.statistics.bytes_read, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(client.statistics.bytes_error, 0);
}

TEST_F(SocketFrameStreamTest, BadMagicLeavesTheStreamOutOfStepUntilAPrefixLinesUp) {
    const std::string first = frame({greyJpeg(8), "", "", ""});
    // 5 stray bytes, then a frame that ends on a 12-byte step, so the frame after it lines up.
    std::string lost = kSilentHeader;
    lost.resize(211, '\0');
    const std::string strayAll = "12345" + prefix(211) + lost;
    ASSERT_EQ(strayAll.size() % kPrefixSize, 0u);
    const std::string last = frame({"", greyJpeg(16), "", ""});
    play({Sockets::bytes(first), Sockets::bytes(strayAll), Sockets::bytes(last)});
    start();
    advanceTo(10);

    EXPECT_TRUE(hasPicture(1));
    // The lost frame was never parsed: its silences are missing.
    EXPECT_EQ(cameraSlots().silenceCount(2), 2);
    EXPECT_EQ(client.statistics.bytes_error, static_cast<std::int64_t>(strayAll.size()));
    EXPECT_EQ(client.statistics.bytes_read,
              static_cast<std::int64_t>(first.size() + strayAll.size() + last.size()));
}

TEST_F(SocketFrameStreamTest, BrokenConnectionShowsThePlaceholderEverywhereAndEndedOneDoesNot) {
    struct Case {
        const char* name;
        ConnectOutcome connect;
        std::vector<Sockets::Step> steps;
        bool broken;
        // Before an answer the error shows even without an overlay left to end.
        std::string lastWord = "end Connection Error!";
    };
    const Case cases[] = {
        {"refused", ConnectOutcome::Refused, {}, true, "fail Connection Error!"},
        {"error after a frame",
         ConnectOutcome::Connected,
         {Sockets::bytes(frame({greyJpeg(8), "", "", ""})), Sockets::error(1)},
         true},
        {"end after a frame",
         ConnectOutcome::Connected,
         {Sockets::bytes(frame({greyJpeg(8), "", "", ""})), Sockets::end(1)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stream = std::make_unique<SocketFrameStream>(client);
        client.statistics.reset();
        client.overlay.clear();
        client.endings = 0;
        cameraSlots().initStreamingVars();
        runtime.sockets().clearConnections();
        play(c.steps, c.connect);
        start();
        advanceTo(0.5);
        const std::int64_t handshakeBefore = client.statistics.timer_after_handshake;
        advanceTo(5);

        for (int camera = 0; camera < kCameraCount; ++camera)
            EXPECT_EQ(cameraSlots().currentImage(camera).isPlaceholder(), c.broken) << camera;
        EXPECT_EQ(client.overlay.back() == c.lastWord, c.broken);
        EXPECT_NE(client.statistics.timer_after_handshake, 0);
        if (handshakeBefore != 0) {
            EXPECT_EQ(client.statistics.timer_after_handshake, handshakeBefore);
        }
        // A broken read side is gone; an ended one stays until the session closes. Either way
        // the session has ended, once.
        EXPECT_EQ(runtime.sockets().connections().back().closedAt.has_value(),
                  c.broken && c.connect == ConnectOutcome::Connected);
        EXPECT_EQ(client.endings, 1);
    }
}

// Reception that can never get going ends as a read error does, so the overlay never stays.
class ReceptionEnds : public SocketFrameStreamTest {
  protected:
    struct Case {
        const char* name;
        std::vector<Sockets::Step> steps;
        // Nothing has failed yet at this moment after the start...
        double quietUntil;
        // ...and by this one reception has ended; 0: it never does.
        double failedBy;
        // The overlay's last word then: a server that never got going is always told of.
        std::string failure = "fail Connection Error!";
    };

    void expectCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            stream = std::make_unique<SocketFrameStream>(client);
            client.statistics.reset();
            client.overlay.clear();
            cameraSlots().initStreamingVars();
            runtime.sockets().clearConnections();
            play(c.steps);
            start();

            advanceTo(c.quietUntil);
            EXPECT_EQ(client.overlay.back().find("Connection Error!"), std::string::npos);
            EXPECT_FALSE(cameraSlots().currentImage(0).isPlaceholder());
            EXPECT_FALSE(runtime.sockets().connections().back().closedAt);
            if (c.failedBy == 0) {
                EXPECT_TRUE(stream->isOpen());
                continue;
            }
            advanceTo(c.failedBy);
            EXPECT_EQ(client.overlay.back(), c.failure);
            for (int camera = 0; camera < kCameraCount; ++camera)
                EXPECT_TRUE(cameraSlots().currentImage(camera).isPlaceholder()) << camera;
            EXPECT_NE(client.statistics.timer_after_handshake, 0);
            // The socket goes: nothing more is read.
            EXPECT_TRUE(runtime.sockets().connections().back().closedAt);
            EXPECT_FALSE(stream->isOpen());
        }
    }

    // `count` packets `every` seconds apart, the first at once.
    static std::vector<Sockets::Step> repeated(const std::string& packet, int count,
                                               double every = 0.1) {
        std::vector<Sockets::Step> steps{Sockets::bytes(packet)};
        for (int i = 1; i < count; ++i)
            steps.push_back(Sockets::bytes(packet, every));
        return steps;
    }
};

TEST_F(ReceptionEnds, WhenTheServerEndsOrSaysNothingLikeAFrameWithinTenSeconds) {
    // A web server on the stream port: its answer holds no frame magic.
    const std::string webAnswer =
        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 11\r\n"
        "Connection: close\r\n\r\nBad Request";
    expectCases({
        {"the end before any prefix", {Sockets::end(0.5)}, 0.49, 0.51},
        {"bytes without the magic, then the end",
         {Sockets::bytes(webAnswer), Sockets::end()},
         0.1,
         0.3},
        {"silence", {}, 9.99, 10.01},
    });
}

TEST_F(ReceptionEnds, WhenNoPictureIsTakenWithinTenSecondsOfTheFirstAnswer) {
    std::string length199 = prefix(199) + kSilentHeader;
    length199.resize(kPrefixSize + 199, '\0');
    const std::string picture = greyJpeg(8);
    const std::string size = std::to_string(picture.size());
    // The first prefix is read 20 ms after the start; its answer starts the 10 s.
    expectCases({
        {"lengths 199", repeated(length199, 150), 10.0, 10.05},
        {"lengths 300000", repeated(prefix(300'000) + std::string(1000, 'x'), 150), 10.0, 10.05},
        {"pictures past the payload",
         repeated(packet("/recstream4Jpegs?l0=" + size + "&l1=" + size + "&", picture), 150), 10.0,
         10.05},
        {"a negative length",
         repeated(packet("/recstream4Jpegs?l0=-" + size + "&l1=" + size + "&", picture), 150), 10.0,
         10.05},
        {"a bad header", repeated(packet("/recstream4Pngs?l0=" + size + "&", picture), 150), 10.0,
         10.05},
        {"pictures that do not decode", repeated(frame({std::string(500, 'x'), "", "", ""}), 150),
         10.0, 10.05},
        {"pictures", repeated(frame({picture, "", "", ""}), 150), 15.0, 0},
    });
}

TEST_F(ReceptionEnds, WhenAReadInsideAFrameWaitsTenSecondsForItsNextByte) {
    const std::string first = frame({greyJpeg(8), "", "", ""});
    const std::string next = frame({greyJpeg(16), "", "", ""});
    const std::string broken = "end Connection Error!";
    // The first frame is in by 0.02 s, the next one's first bytes come at 1 s: the wait for
    // the rest begins a few reads later and is seen by 1.25 s at the latest.
    expectCases({
        {"inside the payload",
         {Sockets::bytes(first), Sockets::bytes(next.substr(0, 300), 1.0)},
         11.0,
         11.3,
         broken},
        {"inside the prefix",
         {Sockets::bytes(first), Sockets::bytes(next.substr(0, 6), 1.0)},
         11.0,
         11.3,
         broken},
        {"bytes 9 s apart",
         {Sockets::bytes(first), Sockets::bytes(next.substr(0, 300), 1.0),
          Sockets::bytes(next.substr(300), 9.0), Sockets::bytes(next.substr(0, 300), 9.0),
          Sockets::bytes(next.substr(300), 9.0)},
         30,
         0},
        // Between frames a server may pause as long as it likes; the panes say how old
        // their pictures are.
        {"between frames", {Sockets::bytes(first), Sockets::bytes(next, 25)}, 30, 0},
        // A stream that ends inside a frame keeps what it showed.
        {"the end inside a frame",
         {Sockets::bytes(first), Sockets::bytes(next.substr(0, 300), 1.0), Sockets::end()},
         30,
         0},
    });
}

TEST_F(SocketFrameStreamTest, ScreenNoLongerVisibleClosesAtTheEndOfTheNextReadableEvent) {
    play({Sockets::bytes(frame({greyJpeg(8), "", "", ""})),
          Sockets::bytes(frame({greyJpeg(16), "", "", ""}), 1)});
    start();
    advanceTo(0.5);
    stream->screenNoLongerVisible();

    // The next frame comes at 1 s: 20 ms before its prefix, then 150 ms for the three silent
    // cameras.
    advanceTo(1.169);
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(client.endings, 0);
    EXPECT_TRUE(cameraSlots().placeholderLoaded());
    EXPECT_FALSE(runtime.sockets().connections().back().closedAt);
    advanceTo(1.171);
    EXPECT_FALSE(stream->isOpen());
    EXPECT_FALSE(cameraSlots().placeholderLoaded());
    EXPECT_TRUE(cameraSlots().currentImage(0).empty());
    const auto closedAt = runtime.sockets().connections().back().closedAt;
    ASSERT_TRUE(closedAt);
    EXPECT_NEAR(*closedAt - started, 1.17, 1e-6);
    EXPECT_EQ(client.endings, 1);
}

TEST_F(SocketFrameStreamTest, DestroyingTheOwnerMidReadEndsTheReader) {
    const std::string bytes = frame({greyJpeg(8), "", "", ""});
    play({Sockets::bytes(bytes.substr(0, 100)), Sockets::bytes(bytes.substr(100), 5)});
    start();
    advanceTo(1);
    const StreamStatistics before = client.statistics;

    stream.reset();
    advanceTo(10);

    EXPECT_TRUE(runtime.sockets().connections().back().closedAt);
    EXPECT_EQ(client.statistics.bytes_read, before.bytes_read);
    EXPECT_EQ(client.statistics.frames_successful, 0);
    EXPECT_FALSE(cameraSlots().placeholderLoaded());
}

TEST_F(SocketFrameStreamTest, OpeningASessionEndsTheEarlierOnesSocket) {
    play({Sockets::bytes(frame({greyJpeg(8), "", "", ""}))});
    start();
    advanceTo(1);

    RecordingClient laterClient;
    SocketFrameStream later(laterClient);
    later.startSocketsStreaming(kHost, kPort, "DEF");
    advanceTo(2);

    const auto connections = runtime.sockets().connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[0].closedAt);
    EXPECT_FALSE(connections[1].closedAt);
    EXPECT_FALSE(stream->isOpen());
    EXPECT_TRUE(later.isOpen());
    // The slots are the new session's now.
    EXPECT_TRUE(cameraSlots().placeholderLoaded());
    EXPECT_NE(laterClient.statistics.timer_after_handshake, 0);
    // Taken over is no ending of its own: nothing to retry.
    EXPECT_EQ(client.endings, 0);
    later.closeStreams();
}

}  // namespace
}  // namespace streaming
