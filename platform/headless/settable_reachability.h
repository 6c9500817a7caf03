#pragma once
// Reachability the test sets; Wi-Fi until told otherwise.

#include "platform/device.h"

namespace platform::headless {

class SettableReachability : public Reachability {
  public:
    NetworkStatus currentReachabilityStatus() const override { return status_; }
    void setStatus(NetworkStatus status) { status_ = status; }

  private:
    NetworkStatus status_ = NetworkStatus::ReachableViaWiFi;
};

}  // namespace platform::headless
