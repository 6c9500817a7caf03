#pragma once
// Word that a clip's download state changed (queued, started, moved on, stored, failed,
// deleted), for the screens that show it. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace video {

class ClipEvents {
  public:
    using Listener = std::function<void(const std::string& url)>;
    // Held weakly: a listener goes away with its owner.
    static void listen(std::weak_ptr<Listener> listener);
    static void changed(const std::string& url);
};

}  // namespace video
