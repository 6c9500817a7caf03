/*
 * Holds the installed Environment in a plain pointer for main-thread callers. It also copies the
 * environment's fetcher, sockets and run loop into atomics, so worker threads can reach them
 * without touching the environment itself.
 */
#include "platform/environment.h"

#include <atomic>
#include <cassert>

#include "platform/main_thread.h"

namespace platform {
namespace {
Environment* current = nullptr;
std::atomic<BlockingFetcher*> fetcher{nullptr};
std::atomic<StreamSockets*> sockets{nullptr};
std::atomic<RunLoop*> runLoop{nullptr};
}  // namespace

Environment& env() {
    PLATFORM_ASSERT_MAIN_THREAD();
    assert(current != nullptr && "no runtime installed its environment");
    return *current;
}

void setEnvironment(Environment* environment) {
    // The thread that installs the runtime is the one everything else runs on.
    if (environment != nullptr)
        adoptMainThread();
    current = environment;
    // These are copies made at installation. A later change to the Environment's fields is not
    // seen by installedFetcher() or its siblings.
    fetcher.store(environment != nullptr ? environment->fetcher : nullptr);
    sockets.store(environment != nullptr ? environment->sockets : nullptr);
    runLoop.store(environment != nullptr ? environment->runLoop : nullptr);
}

BlockingFetcher* installedFetcher() {
    return fetcher.load();
}

StreamSockets* installedSockets() {
    return sockets.load();
}

RunLoop* installedRunLoop() {
    return runLoop.load();
}

void log(std::string_view line) {
    // The line is dropped when no environment is installed or it has no log sink.
    if (current != nullptr && current->log != nullptr)
        current->log->write(line);
}

}  // namespace platform
