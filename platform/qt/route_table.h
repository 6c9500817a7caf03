#pragma once
// Reading the kernel's IPv4 routing table (/proc/net/route).

#include <set>
#include <string>
#include <string_view>

namespace platform::qt {

// The interfaces that carry an up default route (destination and mask 0.0.0.0), from the
// text of the table; malformed lines are skipped.
std::set<std::string> defaultRouteInterfaces(std::string_view routeTable);

}  // namespace platform::qt
