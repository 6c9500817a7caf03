// The camera slots: accepting pictures, repeats known by length, undecodable data, silence
// and the no-signal placeholder, the display pass's fresh flag, closing and a new screen's
// reset; and a worker's decoder staying in step with the slots.

#include "streaming/camera_slots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/main_thread.h"
#include "platform/scope.h"
#include "platform/ui/view.h"
#include "tests/support/test_pictures.h"

namespace streaming {
namespace {

using Shared = std::shared_ptr<const platform::Picture>;

// Exercises the four camera slots that cameraSlots() returns, which SetUp and TearDown reset
// around each test. setImage accepts or refuses a picture according to the camera index, whether
// it decoded, and whether its length repeats the slot's last length, and it updates the
// StreamStatistics counters. setNoStream counts silent reports and switches to the no-signal
// placeholder on the eleventh, while takeFreshImage hands each new image to the display pass once.
// The last tests check that a SlotDecoder's lengths stay equal to the slots' lengths, and that
// using the slots off the main thread ends the process.
Shared picture(int width = 2, int height = 2) {
    return std::make_shared<const platform::Picture>(
        width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255));
}

using testing_support::greyJpeg;

// offer wraps setImage with a length and an already-decoded picture, and silence sends a given
// number of no-stream reports to one camera.
class CameraSlotsTest : public ::testing::Test {
  protected:
    void SetUp() override { slots.initStreamingVars(); }
    void TearDown() override { slots.closeStreams(); }

    bool offer(int camera, Shared decoded, std::int32_t length,
               StreamSource source = StreamSource::kSockets) {
        return slots.setImage(camera, PictureData{length, std::move(decoded)}, statistics, source);
    }
    void silence(int camera, int reports) {
        for (int i = 0; i < reports; ++i)
            slots.setNoStream(camera);
    }

    // runtime.advance moves virtual time between offers, so the moment of the first picture can be
    // compared with getTime().
    platform::headless::HeadlessRuntime runtime;
    CameraSlots& slots = cameraSlots();
    // The counters setImage updates. Tests that loop reset them for each case.
    StreamStatistics statistics;
};

TEST_F(CameraSlotsTest, AcceptedPictureBecomesTheFreshImageOfItsSlot) {
    struct Case {
        StreamSource source;
        std::int32_t length;
        bool marksFirstPicture;
    };
    // Lengths under 100 are the socket feed's to drop; the slot takes what it is given.
    const Case cases[] = {
        {StreamSource::kSockets, 5000, true},
        {StreamSource::kSockets, 99, true},
        {StreamSource::kSnapshots, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        slots.initStreamingVars();
        statistics.reset();
        // Four silent reports come first, so the later check that the count dropped to 0 shows
        // that the accepted picture reset it.
        silence(2, 4);
        const Shared p = picture();
        // Time moves on by 2 s, so the moment recorded for the first picture is not the starting
        // time.
        runtime.advance(2);

        EXPECT_TRUE(offer(2, p, c.length, c.source));
        EXPECT_EQ(slots.currentImage(2).decoded(), p);
        EXPECT_TRUE(slots.isFresh(2));
        EXPECT_EQ(slots.silenceCount(2), 0);
        EXPECT_EQ(slots.lastImageLength(2), c.length);
        EXPECT_EQ(statistics.frames_successful, 1);
        EXPECT_EQ(statistics.frames_repeated, 0);
        // Only the socket source records when the first successful picture came. A snapshot leaves
        // the value at 0.
        EXPECT_EQ(statistics.timer_after_successful_frame_received,
                  c.marksFirstPicture ? getTime() : 0);
        for (int other : {0, 1, 3})
            EXPECT_TRUE(slots.currentImage(other).empty());
    }

    // The first picture's moment is kept.
    statistics.timer_after_successful_frame_received = 77;
    runtime.advance(1);
    EXPECT_TRUE(offer(2, picture(), 6000));
    EXPECT_EQ(statistics.timer_after_successful_frame_received, 77);
}

TEST_F(CameraSlotsTest, RefusedOffersLeaveTheSlotAsItWas) {
    struct Case {
        const char* what;
        int camera;
        std::optional<PictureData> data;
        std::int64_t repeats;
    };
    const Shared other = picture(4, 4);
    const Case cases[] = {
        {"no data", 1, std::nullopt, 0},
        {"same length, other content", 1, PictureData{700, other}, 1},
        {"same length, left undecoded", 1, PictureData{700, nullptr}, 1},
        {"undecodable", 1, PictureData{800, nullptr}, 0},
        {"undecodable empty body", 1, PictureData{0, nullptr}, 0},
        {"camera below 0", -1, PictureData{800, other}, 0},
        {"camera above 3", 4, PictureData{800, other}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slots.initStreamingVars();
        statistics.reset();
        const Shared held = picture();
        // Each case starts from an accepted 700-byte picture that the display pass has already
        // taken, followed by three silent reports. A refused offer must leave the picture, the
        // fresh flag, the count of 3 and the length of 700 as they were.
        ASSERT_TRUE(offer(1, held, 700));
        slots.takeFreshImage(1);
        silence(1, 3);

        EXPECT_FALSE(slots.setImage(c.camera, c.data, statistics, StreamSource::kSockets));
        // A repeat is counted only when the length equals the slot's last 700, decoded or not. An
        // undecodable 800, an empty body and out-of-range cameras count nothing.
        EXPECT_EQ(statistics.frames_repeated, c.repeats);
        EXPECT_EQ(statistics.frames_successful, 1);
        EXPECT_EQ(slots.currentImage(1).decoded(), held);
        EXPECT_FALSE(slots.isFresh(1));
        EXPECT_EQ(slots.silenceCount(1), 3);
        EXPECT_EQ(slots.lastImageLength(1), 700);
        for (int camera : {0, 2, 3})
            EXPECT_TRUE(slots.currentImage(camera).empty());
    }
}

TEST_F(CameraSlotsTest, TheEleventhSilentReportShowsThePlaceholderUntilAPictureComes) {
    const Shared p = picture();
    ASSERT_TRUE(offer(0, p, 500));
    slots.takeFreshImage(0);

    // Ten silent reports still leave the last picture in place.
    silence(0, 10);
    EXPECT_EQ(slots.currentImage(0).decoded(), p);
    EXPECT_FALSE(slots.isFresh(0));

    slots.setNoStream(0);
    EXPECT_TRUE(slots.currentImage(0).isPlaceholder());
    EXPECT_EQ(slots.silenceCount(0), 11);
    // The switch marks the slot fresh, so the display pass receives the placeholder once.
    EXPECT_TRUE(slots.takeFreshImage(0).isPlaceholder());
    // Already showing it: further silence does not show it again.
    slots.setNoStream(0);
    EXPECT_FALSE(slots.isFresh(0));

    // A picture ends it and starts the count again.
    ASSERT_TRUE(offer(0, p, 600));
    EXPECT_EQ(slots.takeFreshImage(0).decoded(), p);
    silence(0, 10);
    EXPECT_EQ(slots.currentImage(0).decoded(), p);
    slots.setNoStream(0);
    EXPECT_TRUE(slots.currentImage(0).isPlaceholder());

    // A repeat is no new picture: the count goes on.
    ASSERT_TRUE(offer(3, p, 400));
    silence(3, 10);
    // A refused repeat of length 400 does not reset the count, so the report after it is the
    // eleventh and switches to the placeholder.
    EXPECT_FALSE(offer(3, nullptr, 400));
    slots.setNoStream(3);
    EXPECT_TRUE(slots.currentImage(3).isPlaceholder());
}

TEST_F(CameraSlotsTest, SetNoStreamNowShowsThePlaceholderAtOnce) {
    std::weak_ptr<const platform::Picture> released;
    {
        const Shared p = picture();
        released = p;
        ASSERT_TRUE(offer(3, p, 500));
    }
    slots.takeFreshImage(3);
    // The placeholder replaces the picture at once, without counting reports. The slot held the
    // picture's only remaining reference, so the picture is released.
    slots.setNoStreamNow(3);
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(slots.takeFreshImage(3).isPlaceholder());
    // Again on the placeholder: shown again.
    slots.setNoStreamNow(3);
    // Unlike setNoStream, a second call marks the placeholder fresh again.
    EXPECT_TRUE(slots.takeFreshImage(3).isPlaceholder());
}

TEST_F(CameraSlotsTest, TheDisplayPassTakesAFreshImageOnce) {
    EXPECT_TRUE(slots.takeFreshImage(0).empty());
    const Shared first = picture(), second = picture();
    ASSERT_TRUE(offer(0, first, 500));
    // Two accepted pictures before a take: the display pass sees only the later one.
    ASSERT_TRUE(offer(0, second, 501));
    EXPECT_EQ(slots.takeFreshImage(0).decoded(), second);
    EXPECT_FALSE(slots.isFresh(0));
    // A second take gets nothing until a new image arrives, though currentImage still holds the
    // picture.
    EXPECT_TRUE(slots.takeFreshImage(0).empty());
    EXPECT_EQ(slots.currentImage(0).decoded(), second);
}

TEST_F(CameraSlotsTest, ClosingReleasesThePicturesAndForgetsThePlaceholder) {
    std::weak_ptr<const platform::Picture> released;
    {
        const Shared p = picture();
        released = p;
        ASSERT_TRUE(offer(0, p, 500));
    }
    slots.setNoStreamNow(1);
    silence(2, 5);

    // Closing drops every picture and the placeholder but keeps the lengths and silence counts, as
    // the next checks show (500 and 5).
    slots.closeStreams();
    EXPECT_TRUE(released.expired());
    EXPECT_FALSE(slots.placeholderLoaded());
    for (int camera = 0; camera < 4; ++camera)
        EXPECT_TRUE(slots.currentImage(camera).empty()) << camera;
    EXPECT_EQ(slots.lastImageLength(0), 500);
    EXPECT_EQ(slots.silenceCount(2), 5);

    // Without a placeholder, silence never switches and "now" empties the slot: the display
    // pass has nothing to show.
    silence(2, 20);
    EXPECT_FALSE(slots.isFresh(2));
    // With no placeholder loaded, the slot is emptied and marked fresh, so the display pass takes
    // an empty image.
    slots.setNoStreamNow(2);
    EXPECT_TRUE(slots.isFresh(2));
    EXPECT_TRUE(slots.takeFreshImage(2).empty());
}

TEST_F(CameraSlotsTest, ANewScreenStartsFromEmptySlots) {
    for (int camera = 0; camera < 4; ++camera) {
        ASSERT_TRUE(offer(camera, picture(), 900 + camera));
        // Twelve reports push each slot past the placeholder threshold before closing.
        silence(camera, 12);
    }
    slots.closeStreams();
    slots.initStreamingVars();

    EXPECT_TRUE(slots.placeholderLoaded());
    for (int camera = 0; camera < 4; ++camera) {
        SCOPED_TRACE(camera);
        EXPECT_TRUE(slots.currentImage(camera).empty());
        EXPECT_FALSE(slots.isFresh(camera));
        EXPECT_EQ(slots.silenceCount(camera), 0);
        // -1 is the starting length, so no real length can match it as a repeat.
        EXPECT_EQ(slots.lastImageLength(camera), -1);
        // The old screen's last length is no repeat any more.
        EXPECT_TRUE(offer(camera, picture(), 900 + camera));
    }
}

TEST_F(CameraSlotsTest, ShowingAnImageReplacesWhateverTheViewShowed) {
    platform::ui::ImageView view;
    const Shared p = picture(8, 6);
    // The placeholder sets a named image with the fixed no-signal size.
    SlotImage::placeholder().showIn(view);
    EXPECT_EQ(view.imageName(), kNoSignalImageName);
    EXPECT_EQ(view.imageSize(), kNoSignalImageSize);

    // A picture clears the image name, and the view takes its size from the picture, here 8 by 6.
    SlotImage::picture(p).showIn(view);
    EXPECT_EQ(view.imageName(), "");
    EXPECT_EQ(view.picture(), p);
    EXPECT_EQ(view.imageSize(), (platform::ui::Size{8, 6}));

    // An empty SlotImage changes nothing in the view.
    SlotImage().showIn(view);
    EXPECT_EQ(view.picture(), p);

    SlotImage::placeholder().showIn(view);
    // The placeholder removes the picture shown before it.
    EXPECT_EQ(view.picture(), nullptr);
    EXPECT_EQ(view.imageName(), kNoSignalImageName);
}

TEST_F(CameraSlotsTest, AWorkersDecoderDecodesOnlyWhatTheSlotsTakeAndStaysInStep) {
    const std::string small = greyJpeg(8), large = greyJpeg(16);
    ASSERT_FALSE(small.empty());
    ASSERT_NE(small.size(), large.size());
    // Cut in half, the larger picture fails to decode, and its length still differs from both
    // whole pictures.
    const std::string broken = large.substr(0, large.size() / 2);

    struct Case {
        const char* what;
        int camera;
        const std::string& data;
        bool decoded;
        bool accepted;
        Decoding decoding = Decoding::kPictures;
        int shownWidth = 0;  // of the slot's picture afterwards; 0: not checked
    };
    const Case cases[] = {
        {"first picture", 0, small, true, true},
        // Valid data left undecoded proves the length alone decides.
        {"same length again", 0, small, false, false},
        {"a larger one", 0, large, true, true},
        {"truncated", 0, broken, false, false},
        {"back to the small one", 0, small, true, true},
        {"another camera's first", 1, small, true, true},
        // The window is minimized: a new picture is counted, undecoded; the slot keeps its
        // picture and both sides owe the camera one.
        {"minimized: a new one", 0, large, false, true, Decoding::kLengthsOnly, 8},
        {"minimized: the same again", 0, large, false, false, Decoding::kLengthsOnly, 8},
        {"shown again: the repeat is decoded and shown", 0, large, true, false, Decoding::kPictures,
         16},
        {"and then it is a repeat again", 0, large, false, false, Decoding::kPictures, 16},
    };
    // The decoder keeps its own last length per camera and skips decoding a repeat length, unless
    // the slot still owes that camera a picture.
    SlotDecoder decoder;
    std::int64_t repeats = 0;
    std::int64_t taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureData data = decoder.decode(c.camera, c.data, std::nullopt, c.decoding);
        EXPECT_EQ(data.length, std::int32_t(c.data.size()));
        EXPECT_EQ(data.picture != nullptr, c.decoded);
        // The expected repeat count is taken from the slots' length before the offer, apart from
        // the code under test. Across the cases it comes to 4: the same-length case, the minimized
        // repeat, the repeat shown again and the final repeat.
        if (data.length == slots.lastImageLength(c.camera))
            ++repeats;
        if (c.accepted)
            ++taken;
        // In the minimized case setImage accepts an undecoded picture, so the length is counted
        // while the slot keeps its 8-pixel picture. On the next shown repeat the decoder decodes
        // it, and setImage refuses it as a repeat but shows it, at width 16.
        EXPECT_EQ(slots.setImage(c.camera, data, statistics, StreamSource::kSockets), c.accepted);
        EXPECT_EQ(statistics.frames_repeated, repeats);
        EXPECT_EQ(statistics.frames_successful, taken);
        for (int camera = 0; camera < 4; ++camera)
            EXPECT_EQ(decoder.lastImageLength(camera), slots.lastImageLength(camera));
        if (c.shownWidth != 0) {
            ASSERT_NE(slots.currentImage(c.camera).decoded(), nullptr);
            EXPECT_EQ(slots.currentImage(c.camera).decoded()->width(), c.shownWidth);
        }
    }
    EXPECT_EQ(repeats, 4);
}

// A new session on the same screen: the lengths and counts start again, the pictures and
// the moments they came stay until new ones replace them.
TEST_F(CameraSlotsTest, ARestartKeepsThePicturesAndForgetsTheLengths) {
    ASSERT_TRUE(offer(0, picture(4, 4), 900));
    silence(0, 3);
    slots.setNoStreamNow(1);
    const auto acceptedAt = slots.lastAcceptedAt(0);

    // The restart keeps every picture, including camera 1's placeholder, together with its
    // accepted moment. It clears the fresh flags and starts lengths again from -1 and silence
    // counts from 0, so the same 900 is accepted again.
    slots.restartStreaming();
    EXPECT_TRUE(slots.placeholderLoaded());
    ASSERT_NE(slots.currentImage(0).decoded(), nullptr);
    EXPECT_EQ(slots.currentImage(0).decoded()->width(), 4);
    EXPECT_EQ(slots.lastAcceptedAt(0), acceptedAt);
    EXPECT_TRUE(slots.currentImage(1).isPlaceholder());
    EXPECT_FALSE(slots.isFresh(0));
    EXPECT_EQ(slots.lastImageLength(0), -1);
    EXPECT_EQ(slots.silenceCount(0), 0);
    EXPECT_TRUE(offer(0, picture(), 900));
}

#if PLATFORM_MAIN_THREAD_CHECKS

// Calls cameraSlots() on a worker started from a Scope. The zero advance lets the worker run.
void slotsFromAWorker() {
    platform::headless::HeadlessRuntime runtime;
    platform::Scope owner;
    owner.startWorker([](platform::WorkerContext&) { cameraSlots(); });
    runtime.advance(0);
}

TEST(CameraSlotsDeathTest, TheSlotsBelongToTheMainThread) {
    // The threadsafe style re-runs the test binary for the child process, which suits a death that
    // happens on a thread other than the main one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(slotsFromAWorker(), "cameraSlots called off the main thread");
}

#endif

}  // namespace
}  // namespace streaming
