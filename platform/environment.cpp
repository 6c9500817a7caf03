#include "platform/environment.h"

#include <cassert>

namespace platform {
namespace {
Environment* current = nullptr;
}

Environment& env() {
    assert(current != nullptr && "no runtime installed its environment");
    return *current;
}

void setEnvironment(Environment* environment) {
    current = environment;
}

void log(std::string_view line) {
    if (current != nullptr && current->log != nullptr)
        current->log->write(line);
}

}  // namespace platform
