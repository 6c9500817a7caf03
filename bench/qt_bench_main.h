#pragma once
// What the offscreen application around the Qt benchmarks offers them.

#include <functional>

namespace bench {

// From now on, `observer` gets the seconds of each event the main thread's loop delivers
// (not those delivered inside another): one task of the loop each. An empty one stops it.
void timeMainThreadTasks(std::function<void(double seconds)> observer);

}  // namespace bench
