// The main-thread checks: a call that belongs to the main thread, made from a worker,
// stops the program and names the call.

#include <gtest/gtest.h>

#include "platform/headless/headless_runtime.h"
#include "platform/main_thread.h"
#include "platform/scope.h"

namespace platform::headless {
namespace {

#if PLATFORM_MAIN_THREAD_CHECKS

void scheduleFromAWorker() {
    HeadlessRuntime runtime;
    Scope owner;
    owner.startWorker([&runtime](WorkerContext&) { runtime.runLoop().schedule(1, [] {}); });
    runtime.advance(0);
}

TEST(MainThreadChecksDeathTest, ScheduleFromAWorkerAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(scheduleFromAWorker(), "schedule called off the main thread");
}

#endif

}  // namespace
}  // namespace platform::headless
