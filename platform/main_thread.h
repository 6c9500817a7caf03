#pragma once
// The run loop, the UI model, the stores and the environment belong to the main thread.
// In debug and sanitizer builds their entry points check it and stop the program at the
// first call from elsewhere, naming the caller; in release builds the checks cost nothing.

namespace platform {

// Makes the calling thread the main thread; a runtime calls it when it installs its
// environment. Until then every thread passes the check.
void adoptMainThread();
bool isMainThread();

// Aborts with `where` in the message unless called on the main thread.
void assertMainThread(const char* where);

}  // namespace platform

#if !defined(NDEBUG) || defined(TRACKER_THREAD_CHECKS)
#define PLATFORM_MAIN_THREAD_CHECKS 1
#define PLATFORM_ASSERT_MAIN_THREAD() ::platform::assertMainThread(__func__)
#else
#define PLATFORM_MAIN_THREAD_CHECKS 0
#define PLATFORM_ASSERT_MAIN_THREAD() ((void)0)
#endif
