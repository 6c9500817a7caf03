// Building the videos list's rows: one a clip, or clips grouped by recorded moment.

#include "video/videos_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"

namespace {

using video::VideosData;

// One clip of a scripted answer; cam and timestamp become elements only when they are set.
struct Clip {
    std::string url;
    std::optional<std::string> cam{};
    std::optional<std::string> timestamp{};
};

// Names the clips clip1, clip2 and so on in order, so a row's videoName shows which clip its texts
// came from.
XMLResult answerOf(const std::vector<Clip>& clips) {
    XMLResult result;
    int n = 0;
    for (const Clip& clip : clips) {
        XMLRecord record;
        record.set("name", "clip" + std::to_string(++n));
        record.set("url", clip.url);
        if (clip.cam)
            record.set("cam", *clip.cam);
        if (clip.timestamp)
            record.set("timestamp", *clip.timestamp);
        result.values.push_back(std::move(record));
    }
    return result;
}

// A clip in the video folder, named as devices name them: unit, camera, timestamp.
std::string folderClip(int cam, long timestamp) {
    // Split on underscores, this URL gives four pieces, the first ending in "vid" and the second
    // starting "ftp/unit7", so the camera is the third piece and the timestamp the fourth.
    return "http://service.example/vid_ftp/unit7_" + std::to_string(cam) + "_" +
           std::to_string(timestamp) + ".mp4";
}

// One expected row: its timestamp, the number of clips counted into it, and an optional url for
// each of the four camera slots.
struct Moment {
    long timestamp;
    long total;
    std::vector<std::optional<std::string>> slots;
};

void expectMoments(const std::vector<VideosData>& rows, const std::vector<Moment>& expected,
                   const char* name) {
    ASSERT_EQ(rows.size(), expected.size()) << name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].timestamp, expected[i].timestamp) << name << " row " << i;
        EXPECT_EQ(rows[i].total_cams, expected[i].total) << name << " row " << i;
        // Only four slots are compared, so every expected Moment must list four.
        for (std::size_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(rows[i].mux_cams_urls[slot], expected[i].slots[slot])
                << name << " row " << i << " slot " << slot;
    }
}

class VideosDataTest : public ::testing::Test {
  protected:
    bool logged(const std::string& text) { return runtime.log().contains(text); }
    platform::headless::HeadlessRuntime runtime;
};

TEST_F(VideosDataTest, MuxMomentsGroupClipsByTimestampWindowAndCameraSlot) {
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* name;
        std::vector<Clip> clips;
        std::vector<Moment> moments;
    };
    // Worked cases: 1020 is 20 from both 1000 and 1040 and joins the 1040 moment, the later-made
    // one. 4294967296 + 1000 compares as 1000, so 1010 is 10 away. Across the wrap, 5 is 11 after
    // 4294967290 and joins it, while 4294967296 + 40 compares as 40, 46 after 4294967290, and
    // starts a new moment.
    const Case cases[] = {
        // 1040 is compared with the moment's first timestamp, 1000, not with 1020.
        {"a window measured from the moment's first clip",
         {{folderClip(1, 1000)}, {folderClip(2, 1020)}, {folderClip(3, 1040)}},
         {{1000, 2, {none, folderClip(1, 1000), folderClip(2, 1020), none}},
          {1040, 1, {none, none, none, folderClip(3, 1040)}}}},
        {"34 apart is within, 35 is not",
         {{folderClip(1, 1000)}, {folderClip(2, 1034)}, {folderClip(3, 1069)}},
         {{1000, 2, {none, folderClip(1, 1000), folderClip(2, 1034), none}},
          {1069, 1, {none, none, none, folderClip(3, 1069)}}}},
        {"the later-made of two moments in reach takes the clip",
         {{folderClip(1, 1000)}, {folderClip(1, 1040)}, {folderClip(2, 1020)}},
         {{1000, 1, {none, folderClip(1, 1000), none, none}},
          {1040, 2, {none, folderClip(1, 1040), folderClip(2, 1020), none}}}},
        {"a second clip for a slot replaces the first and still counts",
         {{folderClip(1, 1000)},
          {folderClip(2, 1001)},
          {folderClip(3, 1002)},
          {folderClip(0, 1003)},
          {folderClip(1, 1004)}},
         {{1000,
           5,
           {folderClip(0, 1003), folderClip(1, 1004), folderClip(2, 1001), folderClip(3, 1002)}}}},
        {"cameras 0, 4 and 9 all go to slot 0",
         {{folderClip(4, 1000)}, {folderClip(9, 2000)}, {folderClip(0, 3000)}},
         {{1000, 1, {folderClip(4, 1000), none, none, none}},
          {2000, 1, {folderClip(9, 2000), none, none, none}},
          {3000, 1, {folderClip(0, 3000), none, none, none}}}},
        {"fewer than four pieces: the cam and timestamp elements",
         {{"http://cdn.example/a_b.mp4", "2", "500"}, {"http://cdn.example/c.mp4", "3", "510"}},
         {{500, 2, {none, none, "http://cdn.example/a_b.mp4", "http://cdn.example/c.mp4"}}}},
        {"four pieces or more: the pieces win over the elements",
         {{folderClip(2, 700), "1", "99999"}},
         {{700, 1, {none, none, folderClip(2, 700), none}}}},
        {"timestamps compare by their low 32 bits",
         {{folderClip(1, 4294967296 + 1000)}, {folderClip(2, 1010)}},
         {{4294967296 + 1000,
           2,
           {none, folderClip(1, 4294967296 + 1000), folderClip(2, 1010), none}}}},
        {"the window reaches across the wrap of the low 32 bits",
         {{folderClip(1, 4294967290)}, {folderClip(2, 5)}, {folderClip(3, 4294967296 + 40)}},
         {{4294967290, 2, {none, folderClip(1, 4294967290), folderClip(2, 5), none}},
          {4294967296 + 40, 1, {none, none, none, folderClip(3, 4294967296 + 40)}}}},
    };
    // Rows come from muxRows alone; the case name marks each failure.
    for (const Case& c : cases)
        expectMoments(video::muxRows(answerOf(c.clips)), c.moments, c.name);
}

TEST_F(VideosDataTest, MuxRowsTakeTheFirstClipsTextsAndLogTheirSteps) {
    const auto rows = video::muxRows(
        answerOf({{folderClip(2, 900)}, {folderClip(2, 910)}, {"http://x.example/y.mp4"}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].videoName, "clip1");
    EXPECT_EQ(rows[0].videoUrl, folderClip(2, 900));
    EXPECT_EQ(rows[0].camNo, "2");
    EXPECT_EQ(rows[0].cam, 2);
    // A clip without camera or timestamp at all is camera 0 at time 0.
    EXPECT_EQ(rows[1].camNo, std::nullopt);
    EXPECT_EQ(rows[1].timestamp, 0);
    EXPECT_EQ(rows[1].mux_cams_urls[0], "http://x.example/y.mp4");

    // "vid_ftp" holds an underscore too, so camera and timestamp are the third and fourth.
    EXPECT_TRUE(logged("URL: " + folderClip(2, 900) + ", timestamp is 900.. cam 2"));
    // The second clip's distance from the moment's first timestamp: 910 - 900.
    EXPECT_TRUE(logged("nDiff=10"));
    // The second clip for camera 2 replaces the first in its slot, and this is logged.
    EXPECT_TRUE(logged("cam 2 is already " + folderClip(2, 900) + "... want to set it to " +
                       folderClip(2, 910)));
}

TEST_F(VideosDataTest, PlainRowsKeepEveryClipAsSent) {
    // camNo is kept exactly as sent, leading space included; a clip without cam reads as none and
    // counts 0 cameras.
    const auto rows = video::plainRows(answerOf({{folderClip(1, 1000), " 1"}, {"u2"}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].camNo, " 1");
    EXPECT_EQ(rows[0].videoUrl, folderClip(1, 1000));
    EXPECT_EQ(rows[1].camNo, std::nullopt);
    EXPECT_EQ(rows[1].total_cams, 0);
}

}  // namespace
