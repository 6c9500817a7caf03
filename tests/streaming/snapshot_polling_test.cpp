// The snapshot polls of the stream screen's HTTP mode, in virtual time: the URLs and their
// order, the period camera 4 decides, the shortest period, a still scene turning into the
// placeholder, failed, empty, undecodable and timed-out snapshots, the end of the chain when
// the screen is not visible, and the owner going away while a fetch runs.

#include "streaming/snapshot_polling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"
#include "tests/support/test_pictures.h"

namespace streaming {
namespace {

using Outcome = platform::headless::ScriptedNetwork::Outcome;
using Reply = platform::headless::ScriptedNetwork::Reply;

using testing_support::greyJpeg;

constexpr double kFetchDelay = 0.05;
constexpr double kTolerance = 1e-9;

class SnapshotPollingTest : public ::testing::Test, public SnapshotPollingClient {
  protected:
    // Each side gives a JPEG of a different size, so that later tests can hand a camera a picture
    // other than the one it had.
    void SetUp() override {
        slots.initStreamingVars();
        for (int side : {8, 16, 24, 32, 40, 48, 56, 64})
            pictures.push_back(greyJpeg(side));
        // The tests rely on different pictures having different sizes, and this checks each
        // neighbouring pair before any test runs.
        for (std::size_t i = 1; i < pictures.size(); ++i)
            ASSERT_NE(pictures[i].size(), pictures[i - 1].size());
    }
    // The polling is destroyed before the shared slots are closed, in reverse order of setup.
    void TearDown() override {
        polling.reset();
        slots.closeStreams();
    }

    bool isVisible() const override { return visible; }
    StreamStatistics& streamStatistics() override { return statistics; }
    void picturesOffered() override {}

    // Schedules the first poll of all four cameras with the default delay. The first test shows
    // that the camera 1 request follows 0.1 s after this call.
    void start(const std::string& serial = "ABC-123") {
        polling = std::make_unique<SnapshotPolling>(*this, scope, SnapshotServer{"127.0.0.1", 8585},
                                                    serial);
        polling->refreshAfterAWhile(SnapshotPolling::kAllCameras);
    }
    // Cameras are numbered from 1 here, while slot accessors such as currentImage take indices
    // from 0.
    void answer(int camera, Reply reply) {
        runtime.network().reply("/camera" + std::to_string(camera) + ".jpeg", std::move(reply));
    }
    // Camera c gets pictures[firstPicture + c - 1]. For example, answerAll(0) gives cameras 1 to 4
    // pictures 0 to 3, and each reply arrives kFetchDelay after its request.
    void answerAll(int firstPicture) {
        for (int camera = 1; camera <= 4; ++camera)
            answer(camera, {.body = pictures[firstPicture + camera - 1], .delay = kFetchDelay});
    }
    // Returns the virtual times of every request to that camera, in the order they were made.
    std::vector<double> requestTimes(int camera) {
        std::vector<double> times;
        for (const auto& r : runtime.network().requestsTo("/camera" + std::to_string(camera)))
            times.push_back(r.time);
        return times;
    }
    // Runs the clock until `count` polls have fetched camera 4 and handed its outcome over.
    void runPolls(std::size_t count) {
        // The loop is bounded at 10000 steps of 10 ms, which is 100 s of virtual time, so a chain
        // that stops polling cannot hang the test.
        for (int step = 0; step < 10000; ++step) {
            const auto done = runtime.network().requestsTo("/camera4.jpeg");
            // `count` is 1-based: the loop stops once the count-th camera 4 request exists and is
            // no longer pending.
            if (done.size() >= count && done[count - 1].outcome != Outcome::Pending)
                break;
            runtime.advance(0.01);
        }
        // One more millisecond lets the handling of camera 4's reply run after the reply's own
        // moment.
        runtime.advance(0.001);
    }

    platform::headless::HeadlessRuntime runtime;
    CameraSlots& slots = cameraSlots();
    StreamStatistics statistics;
    bool visible = true;
    std::vector<std::string> pictures;
    // This is the scope the polling is created under. Cancelling it stops a running fetch, as the
    // last test checks.
    platform::Scope scope;
    std::unique_ptr<SnapshotPolling> polling;
};

TEST_F(SnapshotPollingTest, OnePollFetchesTheFourCamerasInOrderUnderTheSerial) {
    struct Case {
        std::string serial;
        std::string pathSerial;
    };
    // The second serial shows that a space, a slash and a question mark are percent-escaped in the
    // URL path.
    const Case cases[] = {
        {"ABC-123", "ABC-123"},
        {"a b/c?d", "a%20b%2Fc%3Fd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // Each case clears the network log, slots and statistics, so the counts below only cover
        // that case's poll.
        runtime.network().clear();
        slots.initStreamingVars();
        statistics.reset();
        answerAll(0);
        const double begin = runtime.runLoop().now();
        start(c.serial);
        // At 0.09 s nothing has been requested yet, because the first poll is due at 0.1 s.
        runtime.advance(0.09);
        EXPECT_TRUE(runtime.network().requests().empty());
        runPolls(1);

        const auto requests = runtime.network().requests();
        ASSERT_EQ(requests.size(), 4u);
        std::int64_t bytes = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(requests[i].url, "http://127.0.0.1:8585/" + c.pathSerial + "/camera" +
                                           std::to_string(i + 1) + ".jpeg");
            // Each fetch starts when the previous reply arrives. For example, camera 4 (i = 3) is
            // requested at begin + 0.1 + 3 * 0.05 = begin + 0.25.
            EXPECT_NEAR(requests[i].time, begin + 0.1 + i * kFetchDelay, kTolerance);
            EXPECT_FALSE(slots.currentImage(i).decoded() == nullptr);
            EXPECT_EQ(slots.silenceCount(i), 0);
            bytes += std::int64_t(pictures[i].size());
        }
        EXPECT_EQ(statistics.frames_successful, 4);
        EXPECT_EQ(statistics.frames_repeated, 0);
        EXPECT_EQ(statistics.bytes_read, bytes);
        EXPECT_EQ(statistics.timer_after_connect_before_receive, 0);
        EXPECT_EQ(statistics.bytes_error, 0);
        // The first body marks both the handshake and the first picture.
        EXPECT_EQ(statistics.timer_after_handshake,
                  statistics.timer_after_successful_frame_received);
        // The timers are in milliseconds: the first body arrives 0.05 s after the first request,
        // which is 50 ms, checked to within 1 ms.
        EXPECT_NEAR(statistics.timer_after_handshake - statistics.timer_before_connect,
                    kFetchDelay * 1000, 1);
        polling.reset();
    }
}

TEST_F(SnapshotPollingTest, CameraFourAloneDecidesTheNextPeriod) {
    struct Case {
        const char* what;
        bool firstThreeNew;
        bool fourthNew;
        double period;
    };
    const Case cases[] = {
        {"only camera 4 new", false, true, 1.0},
        {"cameras 1 to 3 new, camera 4 a repeat", true, false, 3.0},
        {"nothing new", false, false, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.network().clear();
        slots.initStreamingVars();
        answerAll(0);
        start();
        runPolls(1);
        // After a new camera 4 the second poll comes 1.0 s later.
        const double firstEnd = requestTimes(4)[0] + kFetchDelay;
        ASSERT_EQ(requestTimes(1).size(), 1u);
        // At 0.9 s after the start the second poll has not begun, so camera 1 still has a single
        // request.
        runtime.advance(0.9);
        EXPECT_EQ(requestTimes(1).size(), 1u);

        for (int camera = 1; camera <= 3; ++camera)
            if (c.firstThreeNew)
                answer(camera, {.body = pictures[4 + camera - 1], .delay = kFetchDelay});
        if (c.fourthNew)
            answer(4, {.body = pictures[7], .delay = kFetchDelay});
        runPolls(2);
        ASSERT_EQ(requestTimes(1).size(), 2u);
        // Camera 4's first picture was new in every case, so the second poll starts 1.0 s after
        // the first one ends.
        EXPECT_NEAR(requestTimes(1)[1], firstEnd + 1.0, kTolerance);

        const double secondEnd = requestTimes(4)[1] + kFetchDelay;
        runPolls(3);
        ASSERT_EQ(requestTimes(1).size(), 3u);
        // Only camera 4's second reply sets this gap: 1.0 s if it brought a new picture, 3.0 s
        // otherwise, whatever cameras 1 to 3 returned.
        EXPECT_NEAR(requestTimes(1)[2], secondEnd + c.period, kTolerance);
        polling.reset();
    }
}

TEST_F(SnapshotPollingTest, APeriodBelowATenthOfASecondBecomesATenth) {
    struct Case {
        double asked;
        double used;
    };
    // Any asked period up to 0.1 s, including a negative one, is used as 0.1 s, while 0.5 s is
    // kept as asked.
    const Case cases[] = {{-5.0, 0.1}, {0.0, 0.1}, {0.05, 0.1}, {0.1, 0.1}, {0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        runtime.network().clear();
        answerAll(0);
        polling = std::make_unique<SnapshotPolling>(*this, scope, SnapshotServer{"127.0.0.1", 85},
                                                    "ABC-123");
        const double begin = runtime.runLoop().now();
        polling->refreshAfterAWhile(SnapshotPolling::kAllCameras, c.asked);
        // No request has been made by 10 ms before the used period, and exactly one is made by 10
        // ms after it.
        runtime.advance(c.used - 0.01);
        EXPECT_TRUE(runtime.network().requests().empty());
        runtime.advance(0.02);
        ASSERT_EQ(requestTimes(1).size(), 1u);
        EXPECT_NEAR(requestTimes(1)[0], begin + c.used, kTolerance);
        polling.reset();
    }
}

TEST_F(SnapshotPollingTest, AStillSceneShowsThePlaceholderFromTheEleventhRepeat) {
    answerAll(0);
    start();
    runPolls(1);
    const auto first = slots.currentImage(0).decoded();
    ASSERT_NE(first, nullptr);

    // Polls 2 to 11 are ten repeats for each of the four cameras, which gives 40. The first
    // picture stays on screen with a silence count of 10.
    runPolls(11);
    EXPECT_EQ(statistics.frames_repeated, 40);
    EXPECT_EQ(slots.currentImage(0).decoded(), first);
    EXPECT_EQ(slots.silenceCount(0), 10);

    // The 12th poll is each camera's 11th repeat: the count reaches 44 and every slot shows the
    // placeholder.
    runPolls(12);
    EXPECT_EQ(statistics.frames_repeated, 44);
    EXPECT_EQ(statistics.frames_successful, 4);
    for (int camera = 0; camera < 4; ++camera)
        EXPECT_TRUE(slots.currentImage(camera).isPlaceholder());
    // Every repeat's body is still counted.
    std::int64_t bytes = 0;
    for (int i = 0; i < 4; ++i)
        bytes += std::int64_t(pictures[i].size());
    EXPECT_EQ(statistics.bytes_read, 12 * bytes);

    // A new picture takes the slot back.
    answer(1, {.body = pictures[5], .delay = kFetchDelay});
    runPolls(13);
    EXPECT_FALSE(slots.currentImage(0).isPlaceholder());
    EXPECT_EQ(slots.silenceCount(0), 0);
}

TEST_F(SnapshotPollingTest, ACameraWithoutAPictureReportsSilenceAndThePollGoesOn) {
    struct Case {
        const char* what;
        Reply reply;
        std::int64_t countedBytes;
        double fetchTime;       // until camera 2's fetch begins
        double firstBodyAfter;  // from the poll's start
    };
    // "refused" fails after 0.05 s, so camera 2's body is the first one, at 0.1 s. "timed out" is
    // abandoned at 10 s, before its 12 s reply. An empty body still marks the first answer at 0.05
    // s. The 17-byte 404 page and an exactly 8 MB body are counted but do not decode. One byte
    // more is a failed fetch that counts nothing.
    const Case cases[] = {
        {"refused",
         {.delay = kFetchDelay, .failure = platform::URLError{-1004, "refused"}},
         0,
         kFetchDelay,
         2 * kFetchDelay},
        {"timed out", {.body = "late", .delay = 12}, 0, 10.0, 10.0 + kFetchDelay},
        {"empty body", {.body = "", .delay = kFetchDelay}, 0, kFetchDelay, kFetchDelay},
        {"not a picture",
         {.status = 404, .body = "<html>gone</html>", .delay = kFetchDelay},
         17,
         kFetchDelay,
         kFetchDelay},
        // Bodies are taken up to 8 MB; a larger one is a failed fetch.
        {"8 MB, not a picture",
         {.body = std::string(8 * 1024 * 1024, 'x'), .delay = kFetchDelay},
         8 * 1024 * 1024,
         kFetchDelay,
         kFetchDelay},
        {"past 8 MB",
         {.body = std::string(8 * 1024 * 1024 + 1, 'x'), .delay = kFetchDelay},
         0,
         kFetchDelay,
         2 * kFetchDelay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.network().clear();
        slots.initStreamingVars();
        statistics.reset();
        answerAll(0);
        // This overrides camera 1's reply after answerAll, while cameras 2 to 4 keep pictures 1 to
        // 3.
        answer(1, c.reply);
        start();
        runPolls(1);

        const auto times1 = requestTimes(1);
        const auto times2 = requestTimes(2);
        ASSERT_EQ(times1.size(), 1u);
        ASSERT_EQ(times2.size(), 1u);
        // The gap between the camera 1 and camera 2 requests is how long camera 1's fetch took.
        EXPECT_NEAR(times2[0] - times1[0], c.fetchTime, kTolerance);
        EXPECT_TRUE(slots.currentImage(0).empty());
        EXPECT_EQ(slots.silenceCount(0), 1);
        // Only cameras 2 to 4 produced a picture.
        EXPECT_EQ(statistics.frames_successful, 3);
        EXPECT_EQ(statistics.bytes_read, c.countedBytes + std::int64_t(pictures[1].size()) +
                                             std::int64_t(pictures[2].size()) +
                                             std::int64_t(pictures[3].size()));
        EXPECT_EQ(statistics.timer_after_handshake,
                  statistics.timer_after_successful_frame_received);
        EXPECT_NEAR(statistics.timer_after_handshake - statistics.timer_before_connect,
                    c.firstBodyAfter * 1000, 1);
        // Camera 4's picture was new: the chain keeps its short period.
        const double end = requestTimes(4)[0] + kFetchDelay;
        runPolls(2);
        // at() throws, rather than reading past the end, if the second poll never happened.
        EXPECT_NEAR(requestTimes(1).at(1), end + 1.0, kTolerance);
        polling.reset();
    }
}

TEST_F(SnapshotPollingTest, TheChainEndsForGoodAtAPollThatFindsTheScreenHidden) {
    answerAll(0);
    start();
    runPolls(1);
    // The screen is hidden after the first poll. The next poll, due 1 s later, finds it hidden,
    // and no second request follows.
    visible = false;
    runtime.advance(30);
    EXPECT_EQ(requestTimes(1).size(), 1u);

    visible = true;
    // Asking for another refresh after the chain has ended schedules nothing: 30 s later camera 1
    // still has one request.
    polling->refreshAfterAWhile(SnapshotPolling::kAllCameras);
    runtime.advance(30);
    EXPECT_EQ(requestTimes(1).size(), 1u);
}

TEST_F(SnapshotPollingTest, TheOwnerGoingAwayEndsTheChainWithoutTouchingIt) {
    enum class End { kDestroyMidFetch, kCancelScopeMidFetch, kDestroyWhileArmed };
    for (End end : {End::kDestroyMidFetch, End::kCancelScopeMidFetch, End::kDestroyWhileArmed}) {
        SCOPED_TRACE(int(end));
        runtime.network().clear();
        slots.initStreamingVars();
        statistics.reset();
        answerAll(0);
        // Camera 2's reply is held for 5 s so that its fetch is still running when the owner goes.
        answer(2, {.body = pictures[1], .delay = 5});
        start();
        if (end == End::kDestroyWhileArmed) {
            // At 0.05 s the first poll, due at 0.1 s, is only armed.
            runtime.advance(0.05);
            polling.reset();
        } else {
            // Camera 2's fetch begins at 0.1 + 0.05 s, and 1 s later it is well inside its 5 s
            // delay.
            runtime.advance(0.1 + kFetchDelay + 1);  // camera 2's fetch is under way
            ASSERT_EQ(requestTimes(2).size(), 1u);
            if (end == End::kDestroyMidFetch)
                polling.reset();
            else
                scope.cancelAll();
        }
        // A copy of the statistics, so that any later change by a stray callback would show.
        const auto before = statistics;
        runtime.advance(60);

        EXPECT_TRUE(requestTimes(3).empty());
        EXPECT_EQ(statistics.bytes_read, before.bytes_read);
        EXPECT_EQ(statistics.frames_successful, before.frames_successful);
        // Slot 1 is empty with no silence recorded, so the cancelled fetch's outcome was never
        // handed over.
        EXPECT_TRUE(slots.currentImage(1).empty());
        EXPECT_EQ(slots.silenceCount(1), 0);
        // The armed case never reached camera 2, while the two mid-fetch cases left its request
        // cancelled.
        const auto camera2 = runtime.network().requestsTo("/camera2");
        if (end != End::kDestroyWhileArmed)
            EXPECT_EQ(camera2.at(0).outcome, Outcome::Cancelled);
        else
            EXPECT_TRUE(camera2.empty());
        polling.reset();
    }
}

}  // namespace
}  // namespace streaming
