#pragma once
// Running Qt's event loop from a test.

#include <functional>

namespace qt_testing {

// Runs the event loop until `done` holds or, as a guard against a hang, `limitSeconds`
// have passed; returns whether `done` holds.
bool runUntil(const std::function<bool()>& done, double limitSeconds = 20);

// Runs the event loop for `seconds`, so that late events (there should be none) arrive.
void runFor(double seconds);

}  // namespace qt_testing
