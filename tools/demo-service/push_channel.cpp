#include "tools/demo-service/push_channel.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <random>

namespace demo {
namespace {

constexpr double kDefaultPollSeconds = 25;
constexpr double kMaxPollSeconds = 30;
// An app that registered and never polls again must not grow its queue without end.
constexpr std::size_t kMaxQueued = 100;

std::string randomToken() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    for (int word = 0; word < 8; ++word) {
        std::uint32_t bits = random();
        for (int digit = 0; digit < 8; ++digit, bits >>= 4)
            token += kDigits[bits & 0xf];
    }
    return token;
}

// The poll's wait in seconds, capped; nothing when it is not a plain non-negative number.
std::optional<double> parseWait(const std::string& text) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return std::min(seconds, kMaxPollSeconds);
}

}  // namespace

std::string PushChannel::registerDevice() {
    std::lock_guard lock(mutex_);
    std::string token;
    do
        token = randomToken();
    while (queues_.contains(token));
    queues_[token];
    return token;
}

bool PushChannel::isRegistered(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return queues_.contains(token);
}

bool PushChannel::push(const std::string& token, const std::string& payloadJson) {
    {
        std::lock_guard lock(mutex_);
        const auto queue = queues_.find(token);
        if (queue == queues_.end())
            return false;
        if (queue->second.size() == kMaxQueued)
            queue->second.pop_front();
        queue->second.push_back(payloadJson);
    }
    changed_.notify_all();
    return true;
}

std::optional<std::string> PushChannel::waitForPayload(const std::string& token, double seconds) {
    std::unique_lock lock(mutex_);
    const auto queue = queues_.find(token);
    if (queue == queues_.end())
        return std::nullopt;
    ++waiting_;
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return stopping_ || !queue->second.empty(); });
    --waiting_;
    if (queue->second.empty())
        return std::nullopt;
    std::string payload = std::move(queue->second.front());
    queue->second.pop_front();
    return payload;
}

std::size_t PushChannel::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void PushChannel::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void PushChannel::addRoutes(httplib::Server& server) {
    server.Get("/push/register", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(registerDevice(), "text/plain");
    });
    server.Get("/push/poll", [this](const httplib::Request& request, httplib::Response& response) {
        const auto seconds = request.has_param("wait") ? parseWait(request.get_param_value("wait"))
                                                       : kDefaultPollSeconds;
        const std::string token = request.get_param_value("token");
        if (!seconds) {
            response.status = 400;
            response.set_content("wait must be a number of seconds\n", "text/plain");
        } else if (!isRegistered(token)) {
            response.status = 404;
            response.set_content("unknown token\n", "text/plain");
        } else if (auto payload = waitForPayload(token, *seconds)) {
            response.set_content(*payload, "application/json");
        } else {
            response.status = 204;
        }
    });
}

}  // namespace demo
