// The Qt runtime's log: each line to standard error and to the --log-file file, which is the
// owner's alone and kept within its limit (platform/log_file.h, tested in tests/platform).

#include "platform/qt/stream_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StreamLogTest, TheLogFileIsTheOwnersAloneAndKeptWithinItsLimit) {
    const fs::path dir =
        fs::temp_directory_path() / ("stream-log-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "app.log";
    std::ofstream(file) << "earlier\n";
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    {
        platform::qt::StreamLog log(file, 20);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        log.write("first line");   // 8 + 11 bytes: within 20
        log.write("second line");  // past 20: the file moves aside first
    }
    EXPECT_EQ(fileText(dir / "app.log.1"), "earlier\nfirst line\n");
    EXPECT_EQ(fileText(file), "second line\n");
    fs::remove_all(dir);
}

// Worker threads log beside the main thread: each line whole in the file, none lost.
TEST(StreamLogTest, LinesFromWorkerThreadsStayWhole) {
    const fs::path dir =
        fs::temp_directory_path() / ("stream-log-threads-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "app.log";
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    {
        platform::qt::StreamLog log(file, 4000);  // lines of 20 bytes: one rotation
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&log, t] {
                for (int n = 0; n < kEach; ++n) {
                    std::string line = "worker " + std::to_string(t) + " #" + std::to_string(n);
                    line.resize(19, '.');
                    log.write(line);
                }
            });
        for (auto& thread : threads)
            thread.join();
    }
    const std::string text = fileText(dir / "app.log.1") + fileText(file);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kThreads * kEach * 20));
    for (std::size_t at = 0; at < text.size(); at += 20) {
        ASSERT_EQ(text.compare(at, 7, "worker "), 0) << at;
        ASSERT_EQ(text[at + 19], '\n') << at;
    }
    fs::remove_all(dir);
}

}  // namespace
