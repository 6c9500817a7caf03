#pragma once
// Reachability of the internet: QNetworkInformation when a backend loads and knows,
// otherwise an up, non-loopback interface that carries the default route counts as Wi-Fi.
//
// A service on a loopback address (the demo service) is always reachable: the app's test
// asks about the internet in general, and a machine with no outside network must still
// be able to reach the service beside it.

#include <string>

#include "platform/device.h"

namespace platform::qt {

class QtReachability : public Reachability {
  public:
    // `serviceURL` is the web service's base URL; on the main thread, with the application
    // object made.
    explicit QtReachability(const std::string& serviceURL);
    NetworkStatus currentReachabilityStatus() const override;

  private:
    bool loopbackService_;
    bool informationLoaded_;
};

// True when `url`'s host is a loopback address or "localhost".
bool isLoopbackURL(const std::string& url);

}  // namespace platform::qt
