/*
 * Saves the screen's text dump to the file at path, replacing its contents, and returns whether
 * the write and flush succeeded.
 */
#include "platform/headless/headless_host.h"

#include <fstream>

#include "platform/automation/screen_dump.h"

namespace platform::headless {

bool HeadlessHost::screenshot(const std::string& path) {
    std::ofstream file(path);
    file << automation::dumpScreen();
    return static_cast<bool>(file.flush());
}

}  // namespace platform::headless
