// The push gateway's client in virtual time: the registration and its answer, the poll
// secret (a header, never a URL), the pacing of polls answered at once, the back-off on
// failures, a forgotten token registered anew, a failed registration retried and reported
// once, and the end on cancel.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/push.h"
#include "platform/push_gateway_client.h"
#include "platform/scope.h"

namespace platform::headless {
namespace {

using Reply = ScriptedNetwork::Reply;

// Nothing listens at this base; every answer comes from the scripted network's rules.
const std::string kGateway = "http://127.0.0.1:9/";
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The secret differs from the token, so searching the request URLs for it finds any leak.
const std::string kSecret = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
const std::string kOtherToken = std::string(64, 'a');
const std::string kOtherSecret = std::string(64, 'b');
const std::string kPayload = R"({"aps":{"alert":"Speeding (high): Van 1"}})";

// This is the form parsePushRegistration accepts: a token line then a secret line of hex digits,
// each ended by a newline.
std::string registrationAnswer(const std::string& token, const std::string& secret) {
    return token + "\n" + secret + "\n";
}

// Hands fetches on to the runtime's fetcher and keeps each request as it was asked for.
// The job writes while the main thread waits for its turn to end, so no lock is needed.
class RequestKeepingFetcher : public BlockingFetcher {
  public:
    // The request is recorded before it is passed on, so fetcher.requests lists every fetch in the
    // order it was made, including ones that fail.
    FetchResult fetch(WorkerContext& job, const FetchRequest& request) override {
        requests.push_back(request);
        return installedFetcher()->fetch(job, request);
    }
    std::vector<FetchRequest> requests;
};

class PushGatewayClientTest : public ::testing::Test {
  protected:
    // Stopping in the destructor ends the worker before the members its callbacks capture through
    // this are destroyed.
    ~PushGatewayClientTest() override { stop(); }

    void start() {
        scope.startWorker([this](WorkerContext& job) {
            runPushGatewayClient(job, fetcher, runtime.runLoop(), kGateway, events);
        });
    }
    // Cancels the client and lets it unwind, so it touches nothing of the test after.
    void stop() {
        scope.cancelAll();
        // Advancing 0 lets the cancelled worker see the cancellation and return without moving the
        // clock.
        runtime.advance(0);
    }
    // The clock is not reset, so a case's request times continue from where the last one ended.
    // Cases therefore compare gaps between starts, not start times.
    void restart() {
        stop();
        runtime.network().clearRules();
        runtime.network().clear();
        fetcher.requests.clear();
        tokens.clear();
        failures.clear();
        payloads.clear();
        start();
    }
    // The times the requests whose URL holds `part` were started, in order.
    std::vector<double> startsOf(const std::string& part) {
        std::vector<double> times;
        for (const auto& request : runtime.network().requestsTo(part))
            times.push_back(request.time);
        return times;
    }
    // The gaps between consecutive starts.
    static std::vector<double> gaps(const std::vector<double>& starts) {
        std::vector<double> between;
        for (std::size_t at = 1; at < starts.size(); ++at)
            between.push_back(starts[at] - starts[at - 1]);
        return between;
    }
    // Only the first expected.size() entries are compared, so later requests do not fail the
    // check.
    void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
        ASSERT_GE(actual.size(), expected.size());
        for (std::size_t at = 0; at < expected.size(); ++at)
            EXPECT_NEAR(actual[at], expected[at], 1e-9) << "at " << at;
    }

    HeadlessRuntime runtime;
    Scope scope;
    RequestKeepingFetcher fetcher;
    std::vector<std::string> tokens;
    std::vector<std::string> failures;
    std::vector<std::string> payloads;
    const PushGatewayEvents events{
        .token = [this](const std::string& text) { tokens.push_back(text); },
        .registrationFailed = [this](const std::string& text) { failures.push_back(text); },
        .payload = [this](const std::string& json) { payloads.push_back(json); }};
};

TEST_F(PushGatewayClientTest, RegistersThenPollsWithTheSecretInAHeaderOnly) {
    runtime.network().reply("push/register", Reply{.body = registrationAnswer(kToken, kSecret)});
    runtime.network().reply("push/poll", Reply{.status = 204, .delay = 25});
    // Registration starts at 0 and the first poll at 0.05, so a fetch with no delay takes 0.05 s
    // here.
    start();
    runtime.advance(60);

    EXPECT_EQ(tokens, std::vector<std::string>{tokenTextForm(kToken)});
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(payloads.empty());
    ASSERT_GE(fetcher.requests.size(), 3u);
    const FetchRequest& registration = fetcher.requests[0];
    EXPECT_EQ(registration.url, kGateway + "push/register");
    EXPECT_TRUE(registration.headers.empty());
    // Both requests cap the body they will read at 64 KB.
    EXPECT_EQ(registration.maxBodyBytes, 64u * 1024);
    const FetchRequest& poll = fetcher.requests[1];
    EXPECT_EQ(poll.url, kGateway + "push/poll?token=" + kToken + "&wait=25");
    EXPECT_EQ(poll.headers,
              (std::vector<std::pair<std::string, std::string>>{{"X-Push-Secret", kSecret}}));
    EXPECT_EQ(poll.maxBodyBytes, 64u * 1024);
    // The timeout must exceed the wait=25 the poll asks for, or every held poll would time out.
    EXPECT_GT(poll.timeoutSeconds, 25);
    for (const auto& request : runtime.network().requests())
        EXPECT_EQ(request.url.find(kSecret), std::string::npos) << request.url;
    // A poll the gateway held is followed at once.
    expectNear(startsOf("push/poll"), {0.05, 25.05, 50.05});
}

// A poll that ends within a second of its start leaves the next one to start a second after it.
// One that takes 1.5 s is followed as soon as it ends, 1.5 s after its start.
TEST_F(PushGatewayClientTest, PollsAnsweredAtOnceStartASecondApart) {
    const struct {
        const char* name;
        Reply poll;
        double gap;
        std::size_t payloadsPerPoll;
    } cases[] = {
        {"a payload at once", Reply{.body = kPayload}, 1, 1},
        {"nothing at once", Reply{.status = 204}, 1, 0},
        {"a payload after 0.9 s", Reply{.body = kPayload, .delay = 0.9}, 1, 1},
        {"nothing after 1.5 s", Reply{.status = 204, .delay = 1.5}, 1.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        runtime.network().reply("push/register",
                                Reply{.body = registrationAnswer(kToken, kSecret)});
        runtime.network().reply("push/poll", c.poll);
        const double end = runtime.runLoop().now() + 10;
        runtime.advance(10);
        const auto starts = startsOf("push/poll");
        ASSERT_GE(starts.size(), 6u);
        expectNear(gaps(starts), std::vector<double>(5, c.gap));
        // The payloads of the polls that have ended, each one handed over.
        const std::size_t ended = starts.size() - (starts.back() + c.poll.delay > end ? 1 : 0);
        EXPECT_EQ(payloads.size(), ended * c.payloadsPerPoll);
        for (const auto& payload : payloads)
            EXPECT_EQ(payload, kPayload);
    }
}

// After each failed poll the client waits, doubling the pause from 5 s and capping it at 300 s.
// Each gap between starts is the failed poll's own duration plus that pause. A poll that is never
// answered lasts 35 s, which is its timeout. For that case the nine gaps add up to 9 × 35 + 1215 =
// 1530 s, inside the 1600 s advanced.
TEST_F(PushGatewayClientTest, FailedPollsBackOffFromFiveSecondsToFiveMinutes) {
    const std::string tooLarge =
        R"({"aps":{"alert":")" + std::string(kMaxPushAnswerBytes, 'x') + R"("}})";
    const struct {
        const char* name;
        Reply poll;
        double duration;  // of one failed poll
    } cases[] = {
        {"cannot connect", Reply{.failure = ScriptedNetwork::cannotConnect()}, 0.05},
        {"server error", Reply{.status = 500}, 0.05},
        {"bad gateway", Reply{.status = 502}, 0.05},
        {"secret refused", Reply{.status = 403}, 0.05},
        {"unauthorised", Reply{.status = 401}, 0.05},
        {"a body that is not JSON", Reply{.body = "<html>flood</html>"}, 0.05},
        {"JSON that is not an object", Reply{.body = R"(["aps"])"}, 0.05},
        {"a body over 64 KB", Reply{.body = tooLarge}, 0.05},
        {"no answer within the time limit", Reply{.status = 204, .delay = 100}, 35},
    };
    const std::vector<double> pauses = {5, 10, 20, 40, 80, 160, 300, 300, 300};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        runtime.network().reply("push/register",
                                Reply{.body = registrationAnswer(kToken, kSecret)});
        runtime.network().reply("push/poll", c.poll);
        runtime.advance(1600);
        std::vector<double> expected;
        for (double pause : pauses)
            expected.push_back(c.duration + pause);
        expectNear(gaps(startsOf("push/poll")), expected);
        EXPECT_TRUE(payloads.empty());
        EXPECT_EQ(tokens.size(), 1u) << "a failed poll is retried, not registered anew";
    }
}

TEST_F(PushGatewayClientTest, AGoodAnswerStartsTheBackOffAgain) {
    runtime.network().reply("push/register", Reply{.body = registrationAnswer(kToken, kSecret)});
    runtime.network().reply("push/poll", Reply{.status = 500});
    start();
    // Failed polls at 0.05, 5.1, 15.15 and 35.2; the next comes 40 s later.
    runtime.advance(40);
    // replyOnce answers a single poll and then the 500 rule applies again. The poll at 35.2 ends
    // at 35.25, and after the 40 s pause the next starts at 75.25 and gets the good answer. The
    // next poll starts a second later and fails. Its pause is back to 5 s (76.3 + 5 = 81.3), then
    // 10 s (81.35 + 10 = 91.35).
    runtime.network().replyOnce("push/poll", Reply{.status = 204});
    runtime.advance(60);
    // 75.25 answered well; 76.25 fails again and is retried 5 s later.
    expectNear(startsOf("push/poll"), {0.05, 5.1, 15.15, 35.2, 75.25, 76.25, 81.3, 91.35});
}

TEST_F(PushGatewayClientTest, AForgottenTokenIsRegisteredAnewASecondLater) {
    runtime.network().reply("push/register",
                            Reply{.body = registrationAnswer(kOtherToken, kOtherSecret)});
    // The replyOnce rule answers first, so the first registration gets kToken and any later one
    // gets kOtherToken.
    runtime.network().replyOnce("push/register",
                                Reply{.body = registrationAnswer(kToken, kSecret)});
    runtime.network().reply("token=" + kToken, Reply{.status = 404});
    runtime.network().replyOnce("token=" + kToken, Reply{.body = kPayload});
    runtime.network().reply("token=" + kOtherToken, Reply{.status = 204, .delay = 25});
    // The first poll of kToken gets the payload. The one at 1.05 (a second after the first
    // started) gets 404, meaning the token is forgotten. A new registration follows at 2.05, and
    // the new token's first poll starts at 2.1.
    start();
    runtime.advance(30);

    EXPECT_EQ(tokens,
              (std::vector<std::string>{tokenTextForm(kToken), tokenTextForm(kOtherToken)}));
    EXPECT_EQ(payloads, std::vector<std::string>{kPayload});
    EXPECT_TRUE(failures.empty());
    expectNear(startsOf("token=" + kToken), {0.05, 1.05});
    expectNear(startsOf("push/register"), {0, 2.05});
    expectNear(startsOf("token=" + kOtherToken), {2.1});
    ASSERT_FALSE(fetcher.requests.empty());
    // The last request is a poll of the new token, and it sends the new secret.
    EXPECT_EQ(fetcher.requests.back().headers.at(0).second, kOtherSecret);
}

// A gateway that forgets every token before answering a poll of it is at fault: it gets
// the failures' back-off, not a registration a second.
TEST_F(PushGatewayClientTest, ATokenForgottenBeforeItsFirstAnswerBacksOff) {
    // Every registration gets the same token, and every poll of it is answered 404.
    runtime.network().reply("push/register", Reply{.body = registrationAnswer(kToken, kSecret)});
    runtime.network().reply("push/poll", Reply{.status = 404});
    start();
    runtime.advance(80);
    // Each round: the registration, the poll (0.05 s each), then the pause.
    expectNear(gaps(startsOf("push/register")), {5.1, 10.1, 20.1});
}

// Each registration failure is followed by a pause of 5, 10, 20 then 40 s plus the failed fetch's
// 0.05 s. Only the first failure reaches registrationFailed: later failures and the eventual
// success add nothing to it. No poll is sent until a token arrives.
TEST_F(PushGatewayClientTest, AFailedRegistrationIsRetriedAndOnlyTheFirstFailureReported) {
    const struct {
        const char* name;
        std::optional<Reply> registration;  // none: nothing answers
        std::string description;
    } cases[] = {
        {"cannot connect", std::nullopt, ScriptedNetwork::cannotConnect().localizedDescription},
        {"an HTTP error", Reply{.status = 503}, "the push gateway answered HTTP 503"},
        {"not a token", Reply{.body = "hello\n"}, "the push gateway sent no token"},
        {"a token without a secret", Reply{.body = kToken}, "the push gateway sent no token"},
        {"an answer over 64 KB",
         Reply{.body = registrationAnswer(kToken, std::string(kMaxPushAnswerBytes, 'f'))},
         fetchTooLargeError().localizedDescription},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // For the first case no rule is set, so the registration cannot connect.
        if (c.registration)
            runtime.network().reply("push/register", *c.registration);
        runtime.advance(80);
        EXPECT_EQ(failures, std::vector<std::string>{c.description});
        EXPECT_TRUE(tokens.empty());
        EXPECT_TRUE(startsOf("push/poll").empty());
        expectNear(gaps(startsOf("push/register")), {5.05, 10.05, 20.05, 40.05});

        // The gateway comes up: the next retry gets the token, and polls begin.
        runtime.network().reply("push/register",
                                Reply{.body = registrationAnswer(kToken, kSecret)});
        runtime.network().reply("push/poll", Reply{.status = 204, .delay = 25});
        runtime.advance(80);
        EXPECT_EQ(tokens, std::vector<std::string>{tokenTextForm(kToken)});
        EXPECT_EQ(failures.size(), 1u);
        EXPECT_FALSE(startsOf("push/poll").empty());
    }
}

// After stop, 600 more seconds bring no new request, and no recorded request is left pending,
// whether the client was inside a held poll or pausing after a failure.
TEST_F(PushGatewayClientTest, CancellingEndsTheClientAtOnce) {
    const struct {
        const char* name;
        Reply poll;
    } cases[] = {
        {"during a held poll", Reply{.status = 204, .delay = 25}},
        {"during a pause after a failure", Reply{.status = 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        runtime.network().reply("push/register",
                                Reply{.body = registrationAnswer(kToken, kSecret)});
        runtime.network().reply("push/poll", c.poll);
        runtime.advance(3);
        stop();
        const auto sent = runtime.network().requests().size();
        runtime.advance(600);
        EXPECT_EQ(runtime.network().requests().size(), sent);
        for (const auto& request : runtime.network().requests())
            EXPECT_NE(request.outcome, ScriptedNetwork::Outcome::Pending) << request.url;
    }
}

// Both lines must be non-empty and made only of hex digits in either case, at most 256 of them
// each. Only the secret's newline may be left off. Any CR, space, NUL, empty line or third line
// rejects the whole answer.
TEST(PushRegistrationAnswer, OnlyATokenLineAndASecretLineOfHexDigitsAreTaken) {
    const std::string digits256(256, 'c');
    const struct {
        std::string answer;
        std::optional<PushRegistration> taken;
    } cases[] = {
        {"0a1b\nC2D3\n", PushRegistration{"0a1b", "C2D3"}},
        {"0a1b\nc2d3", PushRegistration{"0a1b", "c2d3"}},
        {digits256 + "\n" + digits256 + "\n", PushRegistration{digits256, digits256}},
        {digits256 + "c\nc2d3\n", std::nullopt},
        {"0a1b\n" + digits256 + "c\n", std::nullopt},
        {"0a1b", std::nullopt},
        {"0a1b\n", std::nullopt},
        {"0a1b\n\n", std::nullopt},
        {"\nc2d3\n", std::nullopt},
        {"0a1b\nc2d3\n\n", std::nullopt},
        {"0a1b\nc2d3\nextra\n", std::nullopt},
        {"0a1b\r\nc2d3\r\n", std::nullopt},
        {"0a1b\nc2d3 \n", std::nullopt},
        {"0a1g\nc2d3\n", std::nullopt},
        {"0a1b\nc2d3\r\nX-Other: 1\n", std::nullopt},
        {std::string("0a1b\nc2\0d3\n", 11), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto taken = parsePushRegistration(c.answer);
        ASSERT_EQ(taken.has_value(), c.taken.has_value());
        if (taken) {
            EXPECT_EQ(taken->token, c.taken->token);
            EXPECT_EQ(taken->pollSecret, c.taken->pollSecret);
        }
    }
}

}  // namespace
}  // namespace platform::headless
