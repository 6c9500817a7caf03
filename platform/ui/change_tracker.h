#pragma once
// Every change to the UI model bumps one counter; a runtime that presents the model
// re-reads it when the counter moved.

#include <cstdint>

namespace platform::ui {

void markChanged();
std::uint64_t changeGeneration();

}  // namespace platform::ui
