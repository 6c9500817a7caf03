#pragma once

#include <string>
#include <vector>

namespace demo {

// Runs `argv` (the program looked up on PATH) with no input and its output discarded, and
// waits for it. The exit status; -1 when it could not be started or did not exit.
int runProgram(const std::vector<std::string>& argv);

}  // namespace demo
