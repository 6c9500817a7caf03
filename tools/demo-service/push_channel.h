#pragma once
// The push channel: the app's push layer registers for a token and then waits for
// notification payloads (long poll); the service pushes new alerts to the tokens
// registered for an account.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace demo {

class PushChannel {
  public:
    // Hands out a fresh token: 64 hexadecimal digits, like a platform push token.
    std::string registerDevice();
    bool isRegistered(const std::string& token) const;
    // Queues a payload ({"aps":{"alert":"..."}}) for `token`; false when the token is unknown.
    bool push(const std::string& token, const std::string& payloadJson);
    // Waits up to `seconds` for the next payload of `token`; nothing on timeout, for an
    // unknown token, or once shut down.
    std::optional<std::string> waitForPayload(const std::string& token, double seconds);
    // How many waits are in progress now.
    std::size_t waiting() const;
    // Wakes every waiter and makes later waits return at once. Call it before stopping the
    // server: a server's stop waits for the requests in hand, polls included.
    void shutdown();

    // GET /push/register -> 200 and the token as text.
    // GET /push/poll?token=T[&wait=S] -> 200 and the next payload (application/json), or 204
    // when none came within S seconds (default 25, at most 30); 404 for an unknown token,
    // 400 for a wait that is not a number of seconds. Each waiting poll holds one of the
    // server's worker threads.
    void addRoutes(httplib::Server& server);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::deque<std::string>> queues_;
    std::size_t waiting_ = 0;
    bool stopping_ = false;
};

}  // namespace demo
