// The list buffer file on its own: the safe file name, the atomic write, reading back and
// removal, and the order of writes made off the main thread, in the headless runtime's
// temporary documents directory.

#include "video/list_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"

namespace {

namespace fs = std::filesystem;

// The order of directory_iterator is unspecified, so callers compare only empty or one-name
// results.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The file is written in binary mode, so the bytes land unchanged, including bytes that are not
// valid UTF-8.
void writeRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// "/" becomes %2F, a NUL becomes %00, a leading "." becomes %2E and "%" becomes %25. So "../up"
// gives "%2E.%2Fup", and "a%2Fb" gives "a%252Fb", which keeps it apart from "a/b". Dots past the
// first character stay as they are.
TEST(ListBufferTest, TheUserNameIsMadeSafeAndNeverShared) {
    using namespace std::string_literals;
    const struct {
        std::string userName;
        const char* fileName;
    } cases[] = {
        {"demo", "video_list_buffer-demo.xml"},
        {"Jo Ann+1@x.com", "video_list_buffer-Jo Ann+1@x.com.xml"},
        {"a.b.", "video_list_buffer-a.b..xml"},
        {"a/b", "video_list_buffer-a%2Fb.xml"},
        {"../up", "video_list_buffer-%2E.%2Fup.xml"},
        {"a\0b"s, "video_list_buffer-a%00b.xml"},
        {".hidden", "video_list_buffer-%2Ehidden.xml"},
        {"100%", "video_list_buffer-100%25.xml"},
        {"a%2Fb", "video_list_buffer-a%252Fb.xml"},
        {"", "video_list_buffer-.xml"},
    };
    // No two user names in the cases may map to the same file.
    std::set<std::string> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userName);
        const std::string name = video::listBufferFileName(c.userName);
        EXPECT_EQ(name, c.fileName);
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find('\0'), std::string::npos);
        EXPECT_TRUE(seen.insert(name).second) << "shared by two names";
    }
}

// With the documents directory cleared, the path is empty, and loading from the empty path gives
// no content.
TEST(ListBufferTest, ThePathLiesInTheDocumentsDirectory) {
    platform::headless::HeadlessRuntime runtime;
    EXPECT_EQ(video::listBufferPath("a/b"),
              runtime.documentsDirectory() / "video_list_buffer-a%2Fb.xml");
    runtime.environment().documentsDirectory.clear();
    EXPECT_TRUE(video::listBufferPath("demo").empty());
    EXPECT_EQ(video::loadBuffer(video::listBufferPath("demo")), std::nullopt);
}

// Writing the short text after the 20000-byte one must leave exactly the short text, with no tail
// of the old bytes and no temporary file next to it.
TEST(ListBufferTest, AWriteReplacesTheFileWholeAndLeavesNothingBeside) {
    platform::headless::HeadlessRuntime runtime;
    const fs::path path = video::listBufferPath("demo");
    const std::string first = "<videos><status>success</status></videos>\n";
    // Line breaks, a tab, UTF-8 and a long run of bytes must all come back byte for byte.
    const std::string second = std::string("<a>\r\n\t caf\xC3\xA9 </a>") + std::string(20000, 'x');

    ASSERT_TRUE(video::writeFileAtomically(path, second));
    ASSERT_TRUE(video::writeFileAtomically(path, first));
    EXPECT_EQ(video::loadBuffer(path), first);
    EXPECT_EQ(filesIn(runtime.documentsDirectory()),
              std::vector<std::string>{"video_list_buffer-demo.xml"});
    ASSERT_TRUE(video::writeFileAtomically(path, second));
    EXPECT_EQ(video::loadBuffer(path), second);
}

TEST(ListBufferTest, AFailedWriteChangesNothingAndLeavesNoTemporaryFile) {
    platform::headless::HeadlessRuntime runtime;
    const fs::path folder = runtime.documentsDirectory();
    // A folder in the file's place: the final rename cannot replace it.
    const fs::path path = folder / "video_list_buffer-demo.xml";
    // The final rename cannot replace the folder, so the write fails, and the folder and its
    // contents stay.
    fs::create_directory(path);
    writeRaw(path / "keep", "old");
    EXPECT_FALSE(video::writeFileAtomically(path, "new"));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"video_list_buffer-demo.xml"});
    // A folder that does not exist.
    EXPECT_FALSE(video::writeFileAtomically(folder / "missing" / "file.xml", "new"));
    // The write does not create missing parent folders.
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// An absent file gives no value; an empty file gives an empty string. A byte that is not valid
// UTF-8 also gives no value.
TEST(ListBufferTest, ReadingGivesUTF8TextOrNoneAndRemovalIsQuiet) {
    platform::headless::HeadlessRuntime runtime;
    const fs::path path = video::listBufferPath("demo");
    EXPECT_EQ(video::loadBuffer(path), std::nullopt);

    writeRaw(path, "");
    EXPECT_EQ(video::loadBuffer(path), "");
    writeRaw(path, "caf\xC3\xA9");
    EXPECT_EQ(video::loadBuffer(path), "caf\xC3\xA9");
    writeRaw(path, "caf\xE9");
    EXPECT_EQ(video::loadBuffer(path), std::nullopt);

    // Removing a file that is already gone still reports success.
    EXPECT_TRUE(video::removeBuffer(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(video::removeBuffer(path));
}

}  // namespace

// saveBuffer returns the path at once and finishes its writes later, in the order they were asked
// for; the tenth of a second lets them land, so "second" wins.
TEST(ListBufferTest, WritesLandInTheOrderAskedAndARemovalOvertakesThoseOnTheirWay) {
    platform::headless::HeadlessRuntime runtime;
    platform::Scope scope;
    const fs::path path = video::saveBuffer("first", scope);
    video::saveBuffer("second", scope);
    runtime.advance(0.1);
    EXPECT_EQ(video::loadBuffer(path), "second");

    // Deleted while a write is still on its way: the file stays gone.
    video::saveBuffer("third", scope);
    // The removal is asked for after the "third" write but takes effect after it, so the file is
    // gone in the end and no temporary file remains.
    video::removeBuffer(path);
    runtime.advance(0.1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(filesIn(runtime.documentsDirectory()), std::vector<std::string>{});
}
