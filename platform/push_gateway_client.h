#pragma once
// The client of a push gateway (the desktop's stand-in for a platform push service): a
// worker registers for a token and a poll secret, then long-polls for payloads until it is
// cancelled. Runtime-neutral: it only fetches through the given fetcher and pauses through
// its job, so the headless runtime runs it in virtual time.
//
// The gateway (tools/demo-service/README.md, "Push channel"):
//   GET <gateway>push/register -> 200 "<token>\n<secret>\n", hexadecimal digits each
//   GET <gateway>push/poll?token=<token>&wait=<seconds> with the header X-Push-Secret:
//       200 and a payload, 204 when none came in time, 404 for a token it forgot, 403 for
//       a secret that is not the token's.
// The token is the device's address: the app logs it and sends it with its requests. The
// secret makes a poll the device's own, so it travels only in a header, never in a URL,
// and stays in the worker's memory.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/blocking_fetch.h"
#include "platform/run_loop.h"
#include "platform/worker.h"

namespace platform {

inline constexpr char kPushSecretHeader[] = "X-Push-Secret";
// A registration or a poll answering more than this is a failed fetch: payloads are small.
inline constexpr std::size_t kMaxPushAnswerBytes = 64 * 1024;
// Polls the gateway answers at once start at least this far apart.
inline constexpr double kMinPollInterval = 1;
// After a failure, the pause before the next attempt doubles from the first to the last.
inline constexpr double kFirstRetryPause = 5;
inline constexpr double kLastRetryPause = 300;

struct PushRegistration {
    std::string token;
    std::string pollSecret;
};

// A registration answer: exactly a token line and a secret line (the last line break may
// be missing), each 1 to 256 hexadecimal digits; nothing for anything else.
std::optional<PushRegistration> parsePushRegistration(std::string_view answer);

// What the client hands to the main thread (through its job's post).
struct PushGatewayEvents {
    std::function<void(const std::string& tokenText)> token;  // the platform's text form
    std::function<void(const std::string& description)> registrationFailed;
    std::function<void(const std::string& payloadJson)> payload;  // a JSON object
};

// The worker's body: runs until `job` is cancelled. `gatewayURL` ends with "/". `clock`
// is only read (now()), to pace the polls.
void runPushGatewayClient(WorkerContext& job, BlockingFetcher& fetcher, const RunLoop& clock,
                          const std::string& gatewayURL, const PushGatewayEvents& events);

}  // namespace platform
