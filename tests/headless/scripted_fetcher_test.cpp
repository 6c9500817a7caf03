// The headless blocking fetch: answered from the scripted network's rules, recorded like a
// connection, its delay spent in virtual time, cut at the time limit, ended by a cancel.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"

namespace platform::headless {
namespace {

using Reply = ScriptedNetwork::Reply;
using Outcome = ScriptedNetwork::Outcome;

// Each test gets a fresh runtime, so rules, records and the virtual clock start empty; `clock` is
// that runtime's run loop and reads the virtual time. Members are built in declaration order, so
// `clock` must stay below `runtime`, which it binds to.
class ScriptedFetcherTest : public ::testing::Test {
  protected:
    // Fetches `request` from a worker; the result and the virtual time it came back at land
    // in `result` and `endedAt`.
    WorkerId startFetch(FetchRequest request) {
        // `request` is captured by value, so the job keeps its own copy after startFetch returns.
        // The returned WorkerId is what cancelWorker takes.
        return scope.startWorker([this, request](WorkerContext& job) {
            // fetch blocks this job until the scripted answer, the time limit or a cancel ends it.
            // Virtual time only moves while the test calls runtime.advance.
            FetchResult fetched = installedFetcher()->fetch(job, request);
            // The time is read right after fetch returns, so it is when the answer came, not when
            // the test next looks. In the first test: started at 1 with a 2-second delay gives 3.
            const double at = clock.now();
            // Handed over directly: the main thread waits while this job has its turn.
            result = std::move(fetched);
            endedAt = at;
        });
    }

    HeadlessRuntime runtime;
    RunLoop& clock = runtime.runLoop();
    Scope scope;
    std::optional<FetchResult> result;
    // Set to -1 so a result that never came cannot pass for a real virtual time, which starts at 0
    // here.
    double endedAt = -1;
};

TEST_F(ScriptedFetcherTest, AnswersFromTheRulesAfterTheDelayAndIsRecorded) {
    // Both rules match "tiles/1". The once-rule, added later, answers first; the general rule
    // answers after that.
    runtime.network().reply("tiles/", Reply{.status = 404, .body = "none", .delay = 0.5});
    runtime.network().replyOnce("tiles/1", Reply{.status = 200, .body = "tile one", .delay = 2});
    // Starting at 1 rather than 0 lets the record's start time (1) be told apart from the end time
    // (3).
    runtime.advance(1);
    startFetch({.url = "http://127.0.0.1:9/tiles/1?password=secret"});
    // Clock at 2.9, and the answer is due at 1 + 2 = 3, so nothing has come back yet.
    runtime.advance(1.9);
    EXPECT_FALSE(result);
    // Clock at 3.1. The job resumes at the due time itself, so endedAt is 3, not 3.1.
    runtime.advance(0.2);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok());
    EXPECT_EQ(result->body, "tile one");
    // The header is the full body length: "tile one" is 8 bytes.
    EXPECT_EQ(result->header("content-length"), "8");
    // A successful result keeps the URL as requested, query value included; only error URLs are
    // masked.
    EXPECT_EQ(result->url, "http://127.0.0.1:9/tiles/1?password=secret");
    EXPECT_DOUBLE_EQ(endedAt, 3);

    // The once-rule is used up: the next fetch gets the general rule, an answer that counts.
    result.reset();
    // The general rule's delay is 0.5, which the advance of 1 covers.
    startFetch({.url = "http://127.0.0.1:9/tiles/1"});
    runtime.advance(1);
    ASSERT_TRUE(result);
    // A 404 from a rule is a normal answer, not a fetch error.
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->statusCode, 404);
    EXPECT_EQ(result->body, "none");

    // requestsTo matches by substring, so both fetches, with and without the query, are returned.
    const auto requests = runtime.network().requestsTo("tiles/1");
    ASSERT_EQ(requests.size(), 2u);
    // The recorded time is when the request started (1), not when it ended (3).
    EXPECT_DOUBLE_EQ(requests[0].time, 1);
    EXPECT_EQ(requests[0].outcome, Outcome::Finished);
    EXPECT_EQ(requests[1].outcome, Outcome::Finished);
}

TEST_F(ScriptedFetcherTest, FailuresCarryTheirCodeAndTheMaskedURL) {
    // `duration` is the virtual seconds from the start of the fetch to its result.
    struct Case {
        const char* name;
        std::optional<Reply> rule;  // none: no rule answers
        double timeout;
        int code;
        double duration;
        std::size_t maxBodyBytes = FetchRequest::kDefaultMaxBodyBytes;
    };
    // Traced: no rule fails after 0.05; the rule's own failure comes after its delay of 1; a delay
    // of 30 is cut at the limit of 20; the body "four" is 4 bytes, over the cap of 3, so it fails
    // once it arrives at 1.
    const Case cases[] = {
        {"no rule: cannot connect", std::nullopt, 60, -1004, 0.05},
        {"the rule's failure", Reply{.delay = 1, .failure = URLError{-1009, "offline"}}, 60, -1009,
         1},
        {"slower than the limit", Reply{.body = "late", .delay = 30}, 20, -1001, 20},
        {"a body past the cap", Reply{.body = "four", .delay = 1}, 60, -1103, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules and the record are both emptied, so the single recorded request checked below
        // belongs to this case.
        runtime.network().clearRules();
        runtime.network().clear();
        if (c.rule)
            runtime.network().reply("directions", *c.rule);
        result.reset();
        // The clock keeps running across cases, so each case measures from its own start.
        const double startedAt = clock.now();
        startFetch({.url = "http://127.0.0.1:9/directions?password=pw",
                    .timeoutSeconds = c.timeout,
                    .maxBodyBytes = c.maxBodyBytes});
        // 100 seconds is past every case's duration, so each fetch has ended.
        runtime.advance(100);
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, c.code);
        // The masked URL keeps the path and the parameter name but drops the value "pw".
        EXPECT_NE(result->error->failingURL.find("/directions?password="), std::string::npos);
        EXPECT_EQ(result->error->failingURL.find("=pw"), std::string::npos);
        EXPECT_DOUBLE_EQ(endedAt - startedAt, c.duration);
        ASSERT_EQ(runtime.network().requests().size(), 1u);
        EXPECT_EQ(runtime.network().requests()[0].outcome, Outcome::Failed);
    }
}

// With cutAtCap the fetch succeeds with the first 6 bytes of "a long clip". The header still
// reports the full 11 bytes.
TEST_F(ScriptedFetcherTest, BodyPastTheCapIsCutThereWhenAsked) {
    runtime.network().reply("clip", Reply{.status = 200, .body = "a long clip", .delay = 1});
    startFetch({.url = "http://127.0.0.1:9/clip", .maxBodyBytes = 6, .cutAtCap = true});
    runtime.advance(1);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok());
    EXPECT_EQ(result->body, "a long");
    EXPECT_EQ(result->header("content-length"), "11");
    EXPECT_EQ(runtime.network().requests().at(0).outcome, Outcome::Finished);
}

// A cancel at 5, while the 50-second delay is pending, ends the fetch without any more time
// passing.
TEST_F(ScriptedFetcherTest, CancelEndsTheFetchAtOnce) {
    runtime.network().reply("slow", Reply{.body = "x", .delay = 50});
    const WorkerId id = startFetch({.url = "http://127.0.0.1:9/slow"});
    runtime.advance(5);
    scope.cancelWorker(id);
    // advance(0) gives the cancelled job its turn without moving the clock, so endedAt stays 5.
    runtime.advance(0);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, -999);
    EXPECT_DOUBLE_EQ(endedAt, 5);
    EXPECT_EQ(runtime.network().requests().at(0).outcome, Outcome::Cancelled);
}

// pause(1) keeps returning true until the job is cancelled, so the fetch is called only on a job
// that is already cancelled.
TEST_F(ScriptedFetcherTest, AlreadyCancelledJobSendsNothing) {
    runtime.network().reply("slow", Reply{.body = "x"});
    scope.startWorker([this](WorkerContext& job) {
        while (job.pause(1)) {
        }
        result = installedFetcher()->fetch(job, {.url = "http://127.0.0.1:9/slow"});
    });
    runtime.advance(2);
    scope.cancelAll();
    runtime.advance(0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error->code, -999);
    // The fetch returns the cancel code without reaching the network, so no request is recorded.
    EXPECT_TRUE(runtime.network().requests().empty());
}

}  // namespace
}  // namespace platform::headless
