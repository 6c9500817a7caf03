/*
 * Keeps one process-wide list of weakly held listeners and calls every one still alive with the
 * URL passed to changed. Both calls assert the main thread.
 */
#include "video/clip_events.h"

#include <algorithm>
#include <vector>

#include "platform/main_thread.h"

namespace video {
namespace {

std::vector<std::weak_ptr<ClipEvents::Listener>>& listeners() {
    static std::vector<std::weak_ptr<ClipEvents::Listener>> all;
    return all;
}

}  // namespace

void ClipEvents::listen(std::weak_ptr<Listener> listener) {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto& all = listeners();
    // Expired entries are pruned only here, so a list with no new listeners keeps its dead entries
    // until the next listen.
    std::erase_if(all, [](const auto& held) { return held.expired(); });
    all.push_back(std::move(listener));
}

void ClipEvents::changed(const std::string& url) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // A copy: a listener may add another.
    const auto all = listeners();
    for (const auto& held : all)
        if (auto listener = held.lock())
            (*listener)(url);
}

}  // namespace video
