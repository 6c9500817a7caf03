#pragma once
// One blocking HTTP GET, made from a worker's body (the route lookup, map tiles). The
// call returns when the answer is in, when the time limit passes or when the job is
// cancelled, whichever comes first. Safe to call from any worker thread at once.
//
// Each runtime provides it (Environment::fetcher): the headless runtime answers from the
// scripted network's rules in virtual time, the Qt runtime makes a real request.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/url_connection.h"
#include "platform/worker.h"

namespace platform {

struct FetchRequest {
    std::string url;
    double timeoutSeconds = 60.0;
    // Extra request headers ("User-Agent", "If-None-Match", ...), in order.
    std::vector<std::pair<std::string, std::string>> headers{};
    // A larger body (announced or received) fails the fetch (-1103) instead of filling
    // memory; each use sets what it can need.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Ends a larger body at the cap instead of failing: the answer comes with what came of
    // its body, at most `maxBodyBytes`, for a probe that needs only the answer's head.
    bool cutAtCap = false;

    static constexpr std::size_t kDefaultMaxBodyBytes = 2 * 1024 * 1024;
};

struct FetchResult {
    // Set when no answer came: refused, timed out (-1001), cancelled (-999), ...
    std::optional<URLError> error{};
    int statusCode = 0;
    // Header names in lower case.
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    // Where the answer came from, after redirects.
    std::string url{};

    bool ok() const { return !error && statusCode >= 200 && statusCode < 300; }
    // The first header of that lower-case name, or nothing.
    std::optional<std::string> header(const std::string& lowerCaseName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerCaseName)
                return value;
        return std::nullopt;
    }
};

// The failures every fetcher reports alike.
inline URLError fetchCancelledError() {
    return {-999, "cancelled"};
}
inline URLError fetchTimedOutError() {
    return {-1001, "The request timed out."};
}
inline URLError fetchTooLargeError() {
    return {-1103, "The resource exceeds the maximum size."};
}

class BlockingFetcher {
  public:
    virtual ~BlockingFetcher() = default;
    // Called on `job`'s thread. A cancelled job gets the error -999 at once.
    virtual FetchResult fetch(WorkerContext& job, const FetchRequest& request) = 0;
};

}  // namespace platform
