#include "platform/push_gateway_client.h"

#include <algorithm>
#include <cctype>

#include "platform/push.h"
#include "platform/push_payload.h"

namespace platform {
namespace {

// The gateway holds a poll up to this long; the fetch allows a margin beyond it.
constexpr int kPollSeconds = 25;
constexpr double kPollTimeLimit = kPollSeconds + 10;
constexpr double kRegisterTimeLimit = 30;
// A platform token is 32 bytes; anything much longer is not a token.
constexpr std::size_t kMaxDigits = 256;

bool isHexRun(std::string_view text) {
    return !text.empty() && text.size() <= kMaxDigits &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The pause before the next attempt after a failure: doubling, capped, back to the first
// once the gateway answers a poll well.
class RetryPause {
  public:
    double next() {
        const double pause = pause_;
        pause_ = std::min(pause_ * 2, kLastRetryPause);
        return pause;
    }
    void reset() { pause_ = kFirstRetryPause; }

  private:
    double pause_ = kFirstRetryPause;
};

enum class PollOutcome { Payload, Empty, Forgotten, Failed };

PollOutcome outcomeOf(const FetchResult& polled) {
    if (polled.error)
        return PollOutcome::Failed;
    switch (polled.statusCode) {
        case 200: {
            const auto payload = PushValue::parse(polled.body);
            return payload && payload->kind() == PushValue::Kind::Dictionary ? PollOutcome::Payload
                                                                             : PollOutcome::Failed;
        }
        case 204:
            return PollOutcome::Empty;
        case 404:
            return PollOutcome::Forgotten;
        default:  // a refused secret, the gateway's own trouble, ...
            return PollOutcome::Failed;
    }
}

std::string failureDescription(const FetchResult& result) {
    if (result.error)
        return result.error->localizedDescription;
    if (!result.ok())
        return "the push gateway answered HTTP " + std::to_string(result.statusCode);
    return "the push gateway sent no token";
}

class Client {
  public:
    Client(WorkerContext& job, BlockingFetcher& fetcher, const RunLoop& clock,
           const std::string& gatewayURL, const PushGatewayEvents& events)
        : job_(job), fetcher_(fetcher), clock_(clock), gateway_(gatewayURL), events_(events) {}

    void run() {
        while (!job_.isCancelled()) {
            const FetchResult answer = fetcher_.fetch(job_, {.url = gateway_ + "push/register",
                                                             .timeoutSeconds = kRegisterTimeLimit,
                                                             .maxBodyBytes = kMaxPushAnswerBytes});
            if (job_.isCancelled())
                return;
            const auto registration =
                answer.ok() ? parsePushRegistration(answer.body) : std::nullopt;
            if (!registration) {
                reportFailure(answer);
                if (!job_.pause(retry_.next()))
                    return;
                continue;
            }
            job_.post([handler = events_.token, text = tokenTextForm(registration->token)] {
                handler(text);
            });
            if (!pollUntilForgotten(*registration))
                return;
        }
    }

  private:
    // Only the first failure reaches the app, which logs it and empties its token; requests
    // then carry no token until a registration succeeds. A gateway that stays down would
    // otherwise add a log line at every retry for the rest of the session.
    void reportFailure(const FetchResult& answer) {
        if (failureReported_)
            return;
        failureReported_ = true;
        job_.post([handler = events_.registrationFailed, description = failureDescription(answer)] {
            handler(description);
        });
    }

    // Polls with `registration` until the gateway forgets it (true) or the job is cancelled
    // (false).
    bool pollUntilForgotten(const PushRegistration& registration) {
        const FetchRequest request{.url = gateway_ + "push/poll?token=" + registration.token +
                                          "&wait=" + std::to_string(kPollSeconds),
                                   .timeoutSeconds = kPollTimeLimit,
                                   .headers = {{kPushSecretHeader, registration.pollSecret}},
                                   .maxBodyBytes = kMaxPushAnswerBytes};
        bool answeredWell = false;
        for (;;) {
            const double startedAt = clock_.now();
            const FetchResult polled = fetcher_.fetch(job_, request);
            if (job_.isCancelled())
                return false;
            const PollOutcome outcome = outcomeOf(polled);
            // A gateway restarting forgets a token it has been answering; one that forgets a
            // token before its first answer is at fault, and must not have us re-register
            // every second.
            if (outcome == PollOutcome::Failed ||
                (outcome == PollOutcome::Forgotten && !answeredWell)) {
                if (!job_.pause(retry_.next()))
                    return false;
                if (outcome == PollOutcome::Forgotten)
                    return true;
                continue;
            }
            if (outcome == PollOutcome::Payload)
                job_.post([handler = events_.payload, body = polled.body] { handler(body); });
            if (outcome != PollOutcome::Forgotten) {
                answeredWell = true;
                retry_.reset();
            }
            // A gateway that answers at once must not turn the polls into a busy loop.
            const double early = kMinPollInterval - (clock_.now() - startedAt);
            if (early > 0 && !job_.pause(early))
                return false;
            if (outcome == PollOutcome::Forgotten)
                return true;
        }
    }

    WorkerContext& job_;
    BlockingFetcher& fetcher_;
    const RunLoop& clock_;
    const std::string& gateway_;
    const PushGatewayEvents& events_;
    RetryPause retry_;
    bool failureReported_ = false;
};

}  // namespace

std::optional<PushRegistration> parsePushRegistration(std::string_view answer) {
    if (answer.ends_with('\n'))
        answer.remove_suffix(1);
    const auto lineBreak = answer.find('\n');
    if (lineBreak == std::string_view::npos)
        return std::nullopt;
    const std::string_view token = answer.substr(0, lineBreak);
    const std::string_view secret = answer.substr(lineBreak + 1);
    if (!isHexRun(token) || !isHexRun(secret))
        return std::nullopt;
    return PushRegistration{std::string(token), std::string(secret)};
}

void runPushGatewayClient(WorkerContext& job, BlockingFetcher& fetcher, const RunLoop& clock,
                          const std::string& gatewayURL, const PushGatewayEvents& events) {
    Client(job, fetcher, clock, gatewayURL, events).run();
}

}  // namespace platform
