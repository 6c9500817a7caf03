// Reachability's pieces: the default route from the kernel's table, and loopback services.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/qt/qt_reachability.h"
#include "platform/qt/route_table.h"

namespace {

using platform::qt::defaultRouteInterfaces;

// Each case is the header line followed by table rows, in the tab-separated form of the kernel's
// route table. An interface is expected only when a row has a default route that is up. The result
// is a set, so the order of the rows does not matter.
TEST(RouteTableTest, FindsInterfacesWithAnUpDefaultRoute) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        std::string rows;
        std::set<std::string> expected;
    };
    // The second row of the first case differs from the first row in destination and mask, and it
    // adds nothing to the result. In the "not up" case only the flags field differs from an
    // accepted row.
    const Case cases[] = {
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         {"eth0"}},
        // Only a local network route: no way out.
        {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", {}},
        // A default route that is not up.
        {"wlan0\t00000000\t0102A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n", {}},
        {"wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "wwan0\t00000000\t0A00000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n",
         {"wlan0", "wwan0"}},
        // Malformed lines are skipped.
        {"eth0\t00000000\n"
         "eth1\tZZZZZZZZ\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         {}},
    };
    // The rows are streamed into the failure message, so a failing case can be found. Empty input,
    // with not even a header, yields no interfaces.
    for (const auto& c : cases)
        EXPECT_EQ(defaultRouteInterfaces(header + c.rows), c.expected) << c.rows;
    EXPECT_TRUE(defaultRouteInterfaces("").empty());
}

// Any 127.x.y.z address counts as loopback, as do the name localhost and the IPv6 [::1]. A private
// LAN address and any other host do not. Text that is not a URL gives false rather than an error.
TEST(ReachabilityTest, LoopbackServicesAreRecognised) {
    struct Case {
        const char* url;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8000/", true},
        {"http://127.4.5.6/", true},
        {"http://localhost:8000/", true},
        {"http://[::1]:8000/", true},
        {"http://service.wendle.example/", false},
        {"http://192.168.1.10/", false},
        {"not a url", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::qt::isLoopbackURL(c.url), c.loopback) << c.url;
}

}  // namespace
