#include "platform/environment.h"

#include <cassert>

#include "platform/main_thread.h"

namespace platform {
namespace {
Environment* current = nullptr;
}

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
}

void log(std::string_view line) {
    if (current != nullptr && current->log != nullptr)
        current->log->write(line);
}

}  // namespace platform
