/*
 * Appends log lines to one descriptor and counts the bytes the file holds in size_, so write can
 * rotate before a line would pass the limit. rotate renames the file to its older name and opens a
 * fresh one, or truncates in place when the rename fails. write and rotate run under mutex_.
 * complain prints only the first failure to stderr, so a broken log cannot flood it.
 */
#include "platform/log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/write_all.h"

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;  // 0600

int openLog(const std::filesystem::path& path, bool truncate) {
    // O_APPEND puts every write at the end of the file; O_CLOEXEC keeps the descriptor out of
    // child processes.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    if (truncate)
        flags |= O_TRUNC;
    int fd;
    // Retried while a signal interrupts the open.
    do
        fd = ::open(path.c_str(), flags, kOwnerOnly);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::filesystem::path LogFile::olderFile(const std::filesystem::path& path) {
    std::filesystem::path older = path;
    older += ".1";
    return older;
}

LogFile::LogFile(std::filesystem::path path, std::uint64_t limitBytes, Start start)
    : path_(std::move(path)), limit_(limitBytes) {
    fd_ = openLog(path_, start == Start::Truncate);
    if (fd_ < 0)
        throw std::runtime_error("cannot write the log file " + path_.string() + ": " +
                                 std::strerror(errno));
    // The mode given at creation is the new file's; an existing file keeps its own unless set.
    struct stat info {};
    if (::fchmod(fd_, kOwnerOnly) != 0 || ::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error("cannot make the log file " + path_.string() +
                                 " the owner's alone: " + std::strerror(error));
    }
    // After Append, size_ starts at what earlier runs left, so their lines count toward the limit.
    size_ = static_cast<std::uint64_t>(info.st_size);
    // An older file left by an earlier run holds the same kind of lines.
    ::chmod(olderFile(path_).c_str(), kOwnerOnly);
}

LogFile::~LogFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LogFile::write(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    std::lock_guard lock(mutex_);
    // An empty file is never rotated, so an overlong line goes alone into a fresh file. With limit
    // 100 and size 90, an 11-byte line rotates first; with size 0, a 150-byte line is written.
    if (fd_ >= 0 && size_ > 0 && size_ + bytes.size() > limit_)
        rotate();
    if (fd_ < 0)
        return;
    if (!writeAll(fd_, bytes)) {
        complain("cannot write the log file " + path_.string() + ": " + std::strerror(errno));
        return;
    }
    size_ += bytes.size();
}

void LogFile::rotate() {
    if (::rename(path_.c_str(), olderFile(path_).c_str()) != 0) {
        // The limit holds even so: the file starts over.
        complain("cannot move the log file " + path_.string() + " aside: " + std::strerror(errno));
        if (::ftruncate(fd_, 0) == 0) {
            size_ = 0;
        } else {
            ::close(fd_);
            fd_ = -1;
        }
        return;
    }
    const int fresh = openLog(path_, true);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd_);
    fd_ = fresh;
    size_ = 0;
    if (fd_ < 0)
        complain("cannot make the log file " + path_.string() + " anew: " + std::strerror(error));
}

void LogFile::complain(const std::string& what) {
    // Only the first failure is ever printed.
    if (complained_)
        return;
    complained_ = true;
    std::fprintf(stderr, "%s\n", what.c_str());
}

}  // namespace platform
