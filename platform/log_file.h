#pragma once
// The log file of `--log-file`, in both runtimes. It is the owner's alone: made with mode
// 0600, and an existing file (and its older file) is set to 0600 too. It keeps within a
// limit: a line that would take the file past it first moves the file to "<file>.1",
// replacing the older one there, and starts the file anew. So the log and its one older file
// never hold much more than twice the limit, however long the app runs (the clip list is
// logged every 10 s while automatic update is on). A line is never split across the two: each
// goes whole, with its line break, in one write; only a line longer than the limit makes a
// file longer than the limit, alone in it.
//
// Lines may come from any thread.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/log.h"

namespace platform {

class LogFile : public LogSink {
  public:
    static constexpr std::uint64_t kDefaultLimitBytes = 10 * 1024 * 1024;

    // Whether what the file holds stays (the log goes on) or goes (a run's own log).
    enum class Start { Append, Truncate };

    // Opens or makes `path`; throws std::runtime_error when it cannot be opened for writing
    // or made the owner's alone.
    explicit LogFile(std::filesystem::path path, std::uint64_t limitBytes = kDefaultLimitBytes,
                     Start start = Start::Append);
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends `line` and a line break, rotating first when they would pass the limit.
    void write(std::string_view line) override;

    const std::filesystem::path& path() const { return path_; }
    // Where the older lines go at a rotation: "<file>.1".
    static std::filesystem::path olderFile(const std::filesystem::path& path);

  private:
    void rotate();  // with mutex_ held
    void complain(const std::string& what);

    const std::filesystem::path path_;
    const std::uint64_t limit_;
    std::mutex mutex_;
    int fd_ = -1;             // -1 once the file could not be made anew: nothing more goes there
    std::uint64_t size_ = 0;  // bytes in the file now
    bool complained_ = false;
};

}  // namespace platform
