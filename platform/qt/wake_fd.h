#pragma once
// An eventfd, closed when it goes: a worker's blocking wait watches it beside its socket, and
// the job's cancel writes to it, so a cancel ends the wait at once.

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::qt {

struct WakeFd {
    WakeFd() : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WakeFd() {
        if (fd >= 0)
            close(fd);
    }
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;
    const int fd;
};

}  // namespace platform::qt
