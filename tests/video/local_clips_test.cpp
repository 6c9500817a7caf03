// Local clip names and paths: the naming rule, the URLs that get no local name, the
// documents directory and the local copy's file URL.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "brands/brands.h"
#include "tests/support/headless_app.h"
#include "video/local_clips.h"

namespace {

using testing_support::HeadlessApp;

// This stands for the brand's video folder: the cases rely on the naming rule cutting this prefix
// out.
const std::string kFolder = "http://service.wendle.example/vid_ftp/";

// The headless app supplies both the documents directory and the log these functions write to.
class LocalClipsTest : public ::testing::Test {
  protected:
    std::string documents() const { return app.runtime.documentsDirectory().string(); }
    void writeFile(const std::string& path) { std::ofstream(path) << "clip"; }

    HeadlessApp app{wendleBrand()};
};

// The whole URL is lowercased, each occurrence of the video folder becomes one "_" and every
// remaining "/" becomes "_". So "../../etc/passwd" under the folder gives "_.._.._etc_passwd",
// which has no slash left to leave the folder.
TEST_F(LocalClipsTest, NamesFollowTheRule) {
    const struct {
        std::string url;
        std::string name;
    } cases[] = {
        {kFolder + "unit7_1_900.mp4", "_unit7_1_900.mp4"},
        {kFolder + "sdcards/x.mp4", "_sdcards_x.mp4"},
        {"HTTP://Service.Wendle.Example/VID_FTP/Unit7_1_900.MP4", "_unit7_1_900.mp4"},
        {"http://other.example/clips/a.mp4", "http:__other.example_clips_a.mp4"},
        {"https://other.example/a.mp4", "https:__other.example_a.mp4"},
        // Every occurrence of the folder goes, wherever it stands.
        {kFolder + "x?from=" + kFolder, "_x?from=_"},
        {kFolder + "../../etc/passwd", "_.._.._etc_passwd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(video::getLocalFileName(c.url), c.name) << c.url;
        // Both functions log the name and path they produce.
        EXPECT_TRUE(app.runtime.log().contains("Local filename is " + c.name)) << c.url;
        EXPECT_EQ(video::getLocalFilePath(c.url), documents() + "/" + c.name) << c.url;
        EXPECT_TRUE(app.runtime.log().contains("Video full path: " + documents() + "/" + c.name));
    }
}

// No value and no log line for an absent or empty URL, for another scheme, for a bare name, or for
// "httpx".
TEST_F(LocalClipsTest, OnlyHttpAndHttpsClipsHaveALocalName) {
    const std::optional<std::string> refused[] = {
        std::nullopt,
        std::string(),
        std::string("ftp://service.wendle.example/vid_ftp/a.mp4"),
        std::string("file:///etc/passwd"),
        std::string("javascript:alert(1)"),
        std::string("unit7_1_900.mp4"),
        std::string("httpx://host/a.mp4"),
    };
    for (const auto& url : refused) {
        EXPECT_EQ(video::getLocalFileName(url), std::nullopt) << url.value_or("(none)");
        EXPECT_EQ(video::getLocalFilePath(url), std::nullopt) << url.value_or("(none)");
    }
    EXPECT_FALSE(app.runtime.log().contains("Local filename is"));
}

// Only the exact names "." and ".." are refused among the dot-only names, so "..." passes.
TEST(LocalClipNames, NamesThatWouldLeaveTheFolderAreRefused) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"...", true},
        {"_x.mp4", true},
        {"http:__h_a.mp4", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(video::isSafeClipName(c.name), c.safe) << c.name;
    // The rule on its own, for another video folder or none.
    EXPECT_EQ(video::localClipName("http://h/", "http://h/"), "_");
    EXPECT_EQ(video::localClipName("http://h/a", ""), "http:__h_a");
}

// The documents directory is restored at the end because the fixture's app is reused by the test's
// later calls.
TEST_F(LocalClipsTest, WithoutADocumentsDirectoryThePathIsTheBareName) {
    const auto saved = app.runtime.environment().documentsDirectory;
    app.runtime.environment().documentsDirectory.clear();
    EXPECT_EQ(video::getLocalFilePath(kFolder + "a.mp4"), "_a.mp4");
    EXPECT_EQ(video::getFullFilePath("b.mp4"), "b.mp4");
    app.runtime.environment().documentsDirectory = saved;
}

// Until the local copy exists, both short forms return the service URL unchanged. An absent URL
// stays absent, and a URL of another scheme is returned as it is.
TEST_F(LocalClipsTest, ShortPathsPointAtTheLocalCopyOnlyWhenItExists) {
    const std::string url = kFolder + "Cam 1/clip.mp4";
    EXPECT_EQ(video::getShortPath(url), url);
    EXPECT_EQ(video::getShortURL(url), url);
    EXPECT_EQ(video::getShortPath(std::nullopt), std::nullopt);
    EXPECT_EQ(video::getShortPath("ftp://h/a.mp4"), "ftp://h/a.mp4");

    ASSERT_FALSE(video::isFilePathExists(video::getLocalFilePath(url)));
    writeFile(*video::getLocalFilePath(url));
    EXPECT_TRUE(video::isFilePathExists(video::getLocalFilePath(url)));
    // The local name is "_cam 1_clip.mp4"; its file URL writes the space as %20.
    const std::string local = "file://" + documents() + "/_cam%201_clip.mp4";
    EXPECT_EQ(video::getShortPath(url), local);
    EXPECT_EQ(video::getShortURL(url), local);
    // Letter case does not matter: both share the one copy.
    EXPECT_EQ(video::getShortPath(kFolder + "CAM 1/CLIP.mp4"), local);
}

}  // namespace
