/*
 * Reads the text of Linux's /proc/net/route and returns the names of interfaces that have an up
 * default route: destination and mask both zero, with the RTF_UP flag set. Lines that are too
 * short or hold unparsable hex are skipped.
 */
#include "platform/qt/route_table.h"

#include <sstream>
#include <vector>

namespace platform::qt {
namespace {

constexpr unsigned long kRouteUp = 0x1;  // RTF_UP

// Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
enum Column { kIface = 0, kDestination = 1, kFlags = 3, kMask = 7, kColumns = 8 };

bool parseHex(const std::string& text, unsigned long& value) {
    if (text.empty())
        return false;
    std::size_t used = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (const std::exception&) {
        return false;
    }
    // Rejects trailing text: "0003x" parses to 3, but only 4 of its 5 characters are used.
    return used == text.size();
}

}  // namespace

std::set<std::string> defaultRouteInterfaces(std::string_view routeTable) {
    std::set<std::string> interfaces;
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> columns;
        for (std::string word; words >> word;)
            columns.push_back(word);
        // Only the first eight columns are read, so a shorter line cannot be judged.
        if (columns.size() < kColumns)
            continue;
        unsigned long destination = 0, flags = 0, mask = 0;
        if (!parseHex(columns[kDestination], destination) || !parseHex(columns[kFlags], flags) ||
            !parseHex(columns[kMask], mask))
            continue;
        // For example, "eth0 00000000 00000000 0003 … 00000000" has destination 0, flags 3 with
        // the up bit set, and mask 0, so eth0 counts.
        if (destination == 0 && mask == 0 && (flags & kRouteUp) != 0)
            interfaces.insert(columns[kIface]);
    }
    return interfaces;
}

}  // namespace platform::qt
