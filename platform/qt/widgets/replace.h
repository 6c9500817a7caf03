#pragma once
// Widgets repaint only when a property really changes.

namespace platform::qt {

// Stores `value` in `field`; true when it differed.
template <class T>
bool replace(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace platform::qt
