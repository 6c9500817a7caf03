#include "platform/main_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {
// Atomic: workers read it while the main thread may adopt itself.
std::atomic<std::thread::id> mainThread{};
}  // namespace

void adoptMainThread() {
    mainThread.store(std::this_thread::get_id());
}

bool isMainThread() {
    const std::thread::id main = mainThread.load();
    return main == std::thread::id{} || main == std::this_thread::get_id();
}

void assertMainThread(const char* where) {
    if (isMainThread())
        return;
    std::fprintf(stderr, "%s called off the main thread\n", where);
    std::abort();
}

}  // namespace platform
