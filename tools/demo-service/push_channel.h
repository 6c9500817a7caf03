#pragma once
// The push channel: the app's push layer registers for a token and a poll secret and then
// waits for notification payloads (long poll); the service pushes new alerts to the tokens
// registered for an account. The token is an address that requests carry and logs show;
// only the secret, sent in a header, lets a poll take the token's payloads.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/demo-service/faults.h"

namespace httplib {
class Server;
}

namespace demo {

class PushChannel {
  public:
    static constexpr char kSecretHeader[] = "X-Push-Secret";

    struct Registration {
        std::string token;
        std::string pollSecret;
    };

    // With Fault::PushFlood every poll is answered at once, whatever wait it asks for.
    explicit PushChannel(Fault fault = Fault::None) : fault_(fault) {}

    // Hands out a fresh token and its poll secret: 64 hexadecimal digits each, the token
    // like a platform push token.
    Registration registerDevice();
    bool isRegistered(const std::string& token) const;
    // Whether `secret` is the poll secret of `token`.
    bool holdsSecret(const std::string& token, const std::string& secret) const;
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

    // GET /push/register -> 200, text/plain: the token, a line break, the poll secret, a
    // line break.
    // GET /push/poll?token=T[&wait=S] with the header X-Push-Secret: the token's secret ->
    // 200 and the next payload (application/json), or 204 when none came within S seconds
    // (default 25, at most 30); 404 for an unknown token, 403 when the secret is missing or
    // not the token's, 400 for a wait that is not a number of seconds. Each waiting poll
    // holds one of the server's worker threads. The secret is never logged.
    void addRoutes(httplib::Server& server);

  private:
    struct Device {
        std::string pollSecret;
        std::deque<std::string> payloads;
    };

    const Fault fault_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Device> devices_;
    std::size_t waiting_ = 0;
    bool stopping_ = false;
};

}  // namespace demo
