/*
 * Keeps, under one mutex, a map from each token to its poll secret and a bounded queue of pending
 * payloads. push appends to a queue and wakes every waiter on a condition variable. waitForPayload
 * sleeps on that variable until its queue has something, the wait runs out, or shutdown sets the
 * stopping flag. The HTTP routes wrap these calls and check a poll's wait, token and secret before
 * the poll may block.
 */
#include "tools/demo-service/push_channel.h"

#include <httplib.h>
#include <openssl/crypto.h>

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

// 64 hexadecimal digits.
std::string randomHex() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    // Eight 32-bit draws, each written as eight hex digits starting from its low nibble, give the
    // 64 digits.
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
    // Fixed format only: "5" and "2.5" pass and "45" is capped to 30. "-1", "1e3" (parsing stops
    // before the "e") and "" give nothing, and infinity or NaN is refused by isfinite.
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return std::min(seconds, kMaxPollSeconds);
}

}  // namespace

PushChannel::Registration PushChannel::registerDevice() {
    std::lock_guard lock(mutex_);
    Registration registration;
    // Draws again on a collision, so an existing token's secret and queue are never replaced.
    do
        registration.token = randomHex();
    while (devices_.contains(registration.token));
    registration.pollSecret = randomHex();
    devices_[registration.token].pollSecret = registration.pollSecret;
    return registration;
}

bool PushChannel::isRegistered(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return devices_.contains(token);
}

bool PushChannel::holdsSecret(const std::string& token, const std::string& secret) const {
    std::lock_guard lock(mutex_);
    const auto device = devices_.find(token);
    if (device == devices_.end())
        return false;
    const std::string& kept = device->second.pollSecret;
    // Compared in constant time: how long a refusal takes tells nothing about the secret.
    return secret.size() == kept.size() &&
           CRYPTO_memcmp(secret.data(), kept.data(), kept.size()) == 0;
}

bool PushChannel::push(const std::string& token, const std::string& payloadJson) {
    {
        std::lock_guard lock(mutex_);
        const auto device = devices_.find(token);
        if (device == devices_.end())
            return false;
        auto& payloads = device->second.payloads;
        // At the cap of 100 the oldest payload is dropped to make room for the new one.
        if (payloads.size() == kMaxQueued)
            payloads.pop_front();
        payloads.push_back(payloadJson);
    }
    // Notified after the lock is released, so woken pollers can take the mutex at once.
    changed_.notify_all();
    return true;
}

std::optional<std::string> PushChannel::waitForPayload(const std::string& token, double seconds) {
    std::unique_lock lock(mutex_);
    const auto device = devices_.find(token);
    if (device == devices_.end())
        return std::nullopt;
    // The reference stays valid while the lock is released during the wait, because std::map never
    // moves its elements when others are inserted.
    auto& payloads = device->second.payloads;
    ++waiting_;
    // The predicate is checked before any sleep, so a queued payload is returned without waiting
    // and a wait of 0 looks only once. After shutdown a wait returns at once but still hands over
    // a payload that is already queued.
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return stopping_ || !payloads.empty(); });
    --waiting_;
    if (payloads.empty())
        return std::nullopt;
    std::string payload = std::move(payloads.front());
    payloads.pop_front();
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
        const Registration registration = registerDevice();
        response.set_content(registration.token + "\n" + registration.pollSecret + "\n",
                             "text/plain");
    });
    server.Get("/push/poll", [this](const httplib::Request& request, httplib::Response& response) {
        // A missing wait means the 25-second default; a present but malformed wait leaves seconds
        // empty and gives 400. The checks run in the order below, so a bad wait is reported even
        // for an unknown token. Under PushFlood the wait passed on is 0, so the poll answers at
        // once with a queued payload or 204.
        const auto seconds = request.has_param("wait") ? parseWait(request.get_param_value("wait"))
                                                       : kDefaultPollSeconds;
        const std::string token = request.get_param_value("token");
        if (!seconds) {
            response.status = 400;
            response.set_content("wait must be a number of seconds\n", "text/plain");
        } else if (!isRegistered(token)) {
            response.status = 404;
            response.set_content("unknown token\n", "text/plain");
        } else if (!holdsSecret(token, request.get_header_value(kSecretHeader))) {
            response.status = 403;
            response.set_content("not this token's poll\n", "text/plain");
        } else if (auto payload =
                       waitForPayload(token, fault_ == Fault::PushFlood ? 0 : *seconds)) {
            response.set_content(*payload, "application/json");
        } else {
            response.status = 204;
        }
    });
}

}  // namespace demo
