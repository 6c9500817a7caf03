#pragma once
// The push channel: the app's push layer registers for a token and then waits for
// notification payloads (long poll); the service pushes new alerts to the tokens
// registered for an account.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace demo {

class AccessLog;

class PushChannel {
  public:
    // Hands out a fresh token (hexadecimal text).
    std::string registerDevice();
    bool isRegistered(const std::string& token) const;
    // Queues a payload ({"aps":{"alert":"..."}}) for `token`.
    void push(const std::string& token, const std::string& payloadJson);
    // Waits up to `seconds` for the next payload of `token`.
    std::optional<std::string> waitForPayload(const std::string& token, double seconds);
    // Wakes every waiter; used when the service stops.
    void shutdown();

    // GET /push/register -> token; GET /push/poll?token=T[&wait=S] -> payload or 204.
    void addRoutes(httplib::Server& server);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::deque<std::string>> queues_;
    bool stopping_ = false;
};

}  // namespace demo
