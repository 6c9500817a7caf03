#pragma once
// Every change to the UI model bumps one counter; a runtime that presents the model
// re-reads it when the counter moved.

#include <cstdint>
#include <utility>

namespace platform::ui {

void markChanged();
std::uint64_t changeGeneration();

// Stores `value` in `field` and marks the model changed when the value differs.
template <class T, class U>
void assignChanged(T& field, U&& value) {
    if (field == value)
        return;
    field = std::forward<U>(value);
    markChanged();
}

}  // namespace platform::ui
