// The log file of --log-file: the owner's alone (0600, new or existing), rotated at its limit
// into one older file with no line lost or split, working on after each rotation, and whole
// lines when threads write at once.

#include "platform/log_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::LogFile;

class LogFileTest : public ::testing::Test {
  protected:
    ~LogFileTest() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name = "app.log") const { return dir_ / name; }
    static fs::path older(const fs::path& path) { return LogFile::olderFile(path); }

    static std::optional<std::string> read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void put(const fs::path& path, const std::string& text, mode_t mode) {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    static mode_t mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }
    // The names in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    fs::path dir_ = [] {
        auto dir = fs::temp_directory_path() / ("log-file-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }();
};

// Line `n` of a test's log, `width` bytes without its line break.
std::string lineText(int n, std::size_t width = 9) {
    std::string text = "line " + std::to_string(n);
    text.resize(std::max(width, text.size()), '.');
    return text;
}

TEST_F(LogFileTest, TheFileIsTheOwnersAloneNewOrExisting) {
    const struct {
        const char* name;
        std::optional<mode_t> existing;  // none: no file before
        LogFile::Start start;
        const char* kept;  // what the file holds before the new line
    } cases[] = {
        {"new", std::nullopt, LogFile::Start::Append, ""},
        {"existing, readable by all", 0644, LogFile::Start::Append, "earlier\n"},
        {"existing, writable by all", 0666, LogFile::Start::Append, "earlier\n"},
        {"existing, owner only", 0600, LogFile::Start::Append, "earlier\n"},
        {"existing, executable", 0755, LogFile::Start::Append, "earlier\n"},
        {"existing, a run's own log", 0644, LogFile::Start::Truncate, ""},
    };
    // A permissive umask must not widen the mode.
    const mode_t umaskBefore = ::umask(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = file(std::string(c.name) + ".log");
        if (c.existing) {
            put(path, "earlier\n", *c.existing);
            put(older(path), "older\n", *c.existing);
        }
        {
            LogFile log(path, LogFile::kDefaultLimitBytes, c.start);
            EXPECT_EQ(mode(path), 0600u);
            if (c.existing) {
                EXPECT_EQ(mode(older(path)), 0600u) << "the older file holds the same lines";
            }
            log.write("now");
        }
        EXPECT_EQ(read(path), std::string(c.kept) + "now\n");
        EXPECT_EQ(mode(path), 0600u);
    }
    ::umask(umaskBefore);
}

TEST_F(LogFileTest, AFileThatCannotBeWrittenIsRefused) {
    EXPECT_THROW({ LogFile log(file("no such folder") / "app.log"); }, std::runtime_error);
}

// Lines of 10 bytes (9 and the line break) against limits around them: the file takes lines
// while they fit, the line that would pass the limit starts the file anew after moving it to
// ".1". Together the two files hold the last lines written, in order, each whole.
TEST_F(LogFileTest, AtTheLimitTheFileMovesToItsOlderFileAndStartsAnew) {
    const struct {
        const char* name;
        std::uint64_t limit;
        int written;
        std::vector<int> older;    // the lines of ".1", none when it does not exist
        std::vector<int> current;  // the lines of the file
    } cases[] = {
        {"below the limit", 50, 4, {}, {0, 1, 2, 3}},
        {"exactly at the limit", 50, 5, {}, {0, 1, 2, 3, 4}},
        {"one line past it", 50, 6, {0, 1, 2, 3, 4}, {5}},
        {"a limit between lines", 45, 6, {0, 1, 2, 3}, {4, 5}},
        {"a second rotation replaces the older file", 30, 8, {3, 4, 5}, {6, 7}},
        {"a line longer than the limit goes alone", 5, 3, {1}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = file(std::string(c.name) + ".log");
        {
            LogFile log(path, c.limit);
            for (int n = 0; n < c.written; ++n)
                log.write(lineText(n));
        }
        std::string expectedCurrent;
        for (int n : c.current)
            expectedCurrent += lineText(n) + "\n";
        EXPECT_EQ(read(path), expectedCurrent);
        if (c.older.empty()) {
            EXPECT_FALSE(fs::exists(older(path)));
        } else {
            std::string expectedOlder;
            for (int n : c.older)
                expectedOlder += lineText(n) + "\n";
            EXPECT_EQ(read(older(path)), expectedOlder);
            EXPECT_EQ(mode(older(path)), 0600u);
        }
        EXPECT_EQ(mode(path), 0600u);
    }
    // Only the two files per log; no third one anywhere.
    for (const auto& name : files())
        EXPECT_TRUE(name.ends_with(".log") || name.ends_with(".log.1")) << name;
}

TEST_F(LogFileTest, TheOlderFileOfAnEarlierRunIsReplaced) {
    const fs::path path = file();
    put(path, lineText(0) + "\n" + lineText(1) + "\n", 0644);
    put(older(path), "from a run long ago\n", 0644);
    {
        LogFile log(path, 25);
        log.write(lineText(2));  // 30 bytes would pass 25: the earlier two lines move
    }
    EXPECT_EQ(read(older(path)), lineText(0) + "\n" + lineText(1) + "\n");
    EXPECT_EQ(read(path), lineText(2) + "\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"app.log", "app.log.1"}));
}

TEST_F(LogFileTest, TheLogGoesOnAcrossManyRotationsKeepingTheLastLines) {
    const fs::path path = file();
    constexpr std::uint64_t kLimit = 1000;
    constexpr int kLines = 1234;  // lines of 20 bytes: 50 a file, 24 rotations
    {
        LogFile log(path, kLimit);
        for (int n = 0; n < kLines; ++n) {
            log.write(lineText(n, 19));
            ASSERT_LE(fs::file_size(path), kLimit);
        }
    }
    const auto current = lines(read(path).value_or(""));
    const auto previous = lines(read(older(path)).value_or(""));
    ASSERT_EQ(previous.size(), 50u);
    ASSERT_EQ(current.size(), static_cast<std::size_t>(kLines % 50));
    // The older file and the file are the last lines, in order, each whole.
    std::vector<std::string> kept = previous;
    kept.insert(kept.end(), current.begin(), current.end());
    const int first = kLines - static_cast<int>(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], lineText(first + static_cast<int>(i), 19));
    EXPECT_EQ(files(), (std::vector<std::string>{"app.log", "app.log.1"}));
}

// Threads writing at once: every line whole, none lost across the rotation, each thread's
// lines in its order. The limit is set so that exactly one rotation happens.
TEST_F(LogFileTest, LinesFromSeveralThreadsStayWholeAcrossTheRotation) {
    const fs::path path = file();
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    constexpr std::size_t kWidth = 29;  // 30 bytes a line: 36,000 in all
    constexpr std::uint64_t kLimit = 24000;
    {
        LogFile log(path, kLimit);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&log, t] {
                for (int n = 0; n < kEach; ++n) {
                    std::string line = "thread " + std::to_string(t) + " line " + std::to_string(n);
                    line.resize(kWidth, '.');
                    log.write(line);
                }
            });
        for (auto& thread : threads)
            thread.join();
    }
    std::vector<std::string> all = lines(read(older(path)).value_or(""));
    const auto current = lines(read(path).value_or(""));
    EXPECT_LE(all.size() * (kWidth + 1), kLimit);
    EXPECT_LE(current.size() * (kWidth + 1), kLimit);
    all.insert(all.end(), current.begin(), current.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : all) {
        ASSERT_EQ(line.size(), kWidth) << line;
        int thread = -1;
        int n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &thread, &n), 2) << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        EXPECT_EQ(n, next[thread]++) << line;
    }
}

}  // namespace
