// The scripted network: what a rule answers, when, in what pieces; what it records;
// and that a connection ended early (cancelled or destroyed, also from inside its own
// events) delivers nothing more.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/scripted_network.h"
#include "platform/headless/virtual_run_loop.h"

namespace platform::headless {
namespace {

using Outcome = ScriptedNetwork::Outcome;
using Reply = ScriptedNetwork::Reply;

// Writes each event as a line with its time; a hook may act on the connection.
class EventLog : public URLConnectionDelegate {
  public:
    // Holds the loop by reference: the loop must outlive the log, which the fixture's member order
    // ensures.
    explicit EventLog(VirtualRunLoop& loop) : loop_(loop) {}

    void connectionDidReceiveResponse(URLConnection& c, const URLResponse& response) override {
        note("response " + std::to_string(response.statusCode), c);
    }
    void connectionDidReceiveData(URLConnection& c, std::string_view data) override {
        note("data " + std::string(data), c);
    }
    void connectionDidFailWithError(URLConnection& c, const URLError& error) override {
        note("fail " + error.localizedDescription, c);
    }
    void connectionDidFinishLoading(URLConnection& c) override { note("finish", c); }

    std::vector<std::string> events;
    std::vector<double> times;
    // Called after each event is recorded. It may destroy or cancel the connection from inside the
    // event.
    std::function<void(const std::string& event)> hook;

  private:
    // The event is logged before the hook runs, so the event that ended the connection is still
    // the last entry. The connection argument is unused.
    void note(const std::string& event, URLConnection&) {
        events.push_back(event);
        times.push_back(loop_.now());
        if (hook)
            hook(event);
    }
    VirtualRunLoop& loop_;
};

// `network` and `events` both bind to `loop`, so `loop` must stay declared first.
class ScriptedNetworkTest : public ::testing::Test {
  protected:
    // The caller owns the returned connection. Destroying it ends the connection as a cancel does.
    std::unique_ptr<URLConnection> start(const std::string& url) {
        return network.start(URLRequest{url}, events);
    }

    VirtualRunLoop loop;
    ScriptedNetwork network{loop};
    EventLog events{loop};
};

struct DeliveryCase {
    const char* name;
    Reply reply;
    std::vector<std::string> expected;
};

class DeliveryTest : public ScriptedNetworkTest,
                     public ::testing::WithParamInterface<DeliveryCase> {};

// Stopping 0.01 short of the delay proves nothing arrives early. For a delay of 0.5, nothing has
// arrived at 0.49 and every event has at 0.5, each stamped with the delay.
TEST_P(DeliveryTest, EventsArriveTogetherAfterTheDelayInOrder) {
    network.reply("list.php", GetParam().reply);
    auto connection = start("http://host/list.php?a=1");
    loop.advance(GetParam().reply.delay - 0.01);
    EXPECT_TRUE(events.events.empty());
    loop.advance(0.01);
    EXPECT_EQ(events.events, GetParam().expected);
    for (double time : events.times)
        EXPECT_DOUBLE_EQ(time, GetParam().reply.delay);
}

// Pairs the timeout code with its message for the Failure case.
URLError timedOut() {
    return {-1001, "The request timed out."};
}

// Traced: "abcdefg" with chunkSize 3 arrives as abc, def, g. An empty body sends no data event. An
// unset status reads as 200. A failure sends only its error, and the body is ignored.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeliveryTest,
    ::testing::Values(
        DeliveryCase{"OnePiece",
                     {.body = "abcdefg", .delay = 0.5},
                     {"response 200", "data abcdefg", "finish"}},
        DeliveryCase{"Chunks",
                     {.body = "abcdefg", .delay = 0.5, .chunkSize = 3},
                     {"response 200", "data abc", "data def", "data g", "finish"}},
        DeliveryCase{"EmptyBodyHasNoData", {.body = "", .delay = 0.5}, {"response 200", "finish"}},
        DeliveryCase{"ErrorStatusIsAnAnswer",
                     {.status = 500, .body = "oops", .delay = 0.5},
                     {"response 500", "data oops", "finish"}},
        DeliveryCase{"Failure",
                     {.body = "unused", .delay = 1.0, .failure = timedOut()},
                     {"fail The request timed out."}}),
    [](const auto& info) { return std::string(info.param.name); });

// No rule contains "list.php", so the request fails with the connect error.
TEST_F(ScriptedNetworkTest, UnmatchedURLCannotConnect) {
    network.reply("other.php", {.body = "x"});
    auto connection = start("http://host/list.php");
    loop.advance(1);
    EXPECT_EQ(events.events, std::vector<std::string>{"fail Could not connect to the server."});
}

// Traced: the first request matches all three rules, and the latest, the once-rule, answers and is
// used up. The second gets "for a", added after the general rule. "user=b" does not contain
// "list.php?user=a", so the third gets the general rule.
TEST_F(ScriptedNetworkTest, LatestRuleWinsAndOnceRulesAreUsedUp) {
    network.reply("list.php", {.body = "general"});
    network.reply("list.php?user=a", {.body = "for a"});
    network.replyOnce("list.php", {.body = "first only"});

    auto first = start("http://host/list.php?user=a");
    loop.advance(1);
    auto second = start("http://host/list.php?user=a");
    loop.advance(1);
    auto third = start("http://host/list.php?user=b");
    loop.advance(1);
    EXPECT_EQ(events.events, (std::vector<std::string>{"response 200", "data first only", "finish",
                                                       "response 200", "data for a", "finish",
                                                       "response 200", "data general", "finish"}));
}

// The record keeps start order: ok.php, down.php, ?again, ?dropped, ?pending.
TEST_F(ScriptedNetworkTest, RecordsURLTimeOutcomeAndTag) {
    network.reply("ok.php", {.body = "fine", .delay = 0.2});
    loop.advance(3);
    auto finished = start("http://host/ok.php");
    // A tag set after start still shows in the record.
    finished->setTag("GetVideos");
    auto failed = start("http://host/down.php");
    auto cancelled = start("http://host/ok.php?again");
    cancelled->setTag("User Video");
    cancelled->cancel();
    auto dropped = start("http://host/ok.php?dropped");
    dropped.reset();
    auto pending = start("http://host/ok.php?pending");
    // At 3.1 the 0.2 delay has not passed, so the first request is still Pending. Cancelling and
    // destroying are both recorded as Cancelled at once.
    loop.advance(0.1);

    const auto record = network.requests();
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[0].url, "http://host/ok.php");
    EXPECT_DOUBLE_EQ(record[0].time, 3.0);
    EXPECT_EQ(record[0].outcome, Outcome::Pending);
    EXPECT_EQ(record[2].outcome, Outcome::Cancelled);
    EXPECT_EQ(record[2].tag, "User Video");
    EXPECT_EQ(record[3].outcome, Outcome::Cancelled);

    // At 3.6 the delays have passed: down.php had no rule and Failed, and the pending request
    // Finished.
    loop.advance(0.5);
    const auto ended = network.requests();
    EXPECT_EQ(ended[0].outcome, Outcome::Finished);
    EXPECT_EQ(ended[0].tag, "GetVideos");
    EXPECT_EQ(ended[1].outcome, Outcome::Failed);
    EXPECT_EQ(ended[4].outcome, Outcome::Finished);
    EXPECT_EQ(network.requestsTo("?again").size(), 1u);

    network.clear();
    EXPECT_TRUE(network.requests().empty());
}

TEST_F(ScriptedNetworkTest, CancelledOrDestroyedConnectionsDeliverNothing) {
    network.reply("a.php", {.body = "body"});
    auto cancelled = start("http://host/a.php");
    auto destroyed = start("http://host/a.php");
    cancelled->cancel();
    destroyed.reset();
    loop.advance(1);
    EXPECT_TRUE(events.events.empty());
    // Cancelling or destroying also removes the scheduled deliveries from the loop, leaving
    // nothing pending.
    EXPECT_EQ(loop.pendingCount(), 0u);
}

// A delegate may end the connection inside any event: the rest must not arrive, and
// nothing may touch the destroyed connection (the sanitizer build checks the latter).
class EndInsideEventTest : public ScriptedNetworkTest,
                           public ::testing::WithParamInterface<std::string> {};

// The hook resets the owning pointer inside the named event; that event must be the last one
// logged.
TEST_P(EndInsideEventTest, DestroyingTheConnectionStopsTheRest) {
    network.reply("a.php", {.body = "abcdef", .chunkSize = 2});
    auto connection = start("http://host/a.php");
    events.hook = [&](const std::string& event) {
        if (event == GetParam())
            connection.reset();
    };
    loop.advance(1);
    ASSERT_FALSE(events.events.empty());
    EXPECT_EQ(events.events.back(), GetParam());
    EXPECT_EQ(connection, nullptr);
}

// Same as above, but the connection is cancelled rather than destroyed; after "finish", cancelling
// stops nothing that remains.
TEST_P(EndInsideEventTest, CancellingTheConnectionStopsTheRest) {
    network.reply("a.php", {.body = "abcdef", .chunkSize = 2});
    auto connection = start("http://host/a.php");
    events.hook = [&](const std::string& event) {
        if (event == GetParam())
            connection->cancel();
    };
    loop.advance(1);
    EXPECT_EQ(events.events.back(), GetParam());
}

// Test names may hold only letters, digits and underscores, so "response 200" becomes
// "response200" and "data ab" becomes "dataab".
INSTANTIATE_TEST_SUITE_P(Events, EndInsideEventTest,
                         ::testing::Values("response 200", "data ab", "data cd", "finish"),
                         [](const auto& info) {
                             std::string name;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// The first finish, at 1 with 3 events logged, starts a new request, replacing and destroying the
// old connection inside its own finish. The second finish, at 2 with 6 logged, starts nothing, so
// no event comes at 3.
TEST_F(ScriptedNetworkTest, ANewRequestStartedInsideFinishRuns) {
    network.reply("a.php", {.body = "x", .delay = 1.0});
    std::unique_ptr<URLConnection> connection = start("http://host/a.php");
    events.hook = [&](const std::string& event) {
        if (event == "finish" && events.times.size() < 6)
            connection = start("http://host/a.php");
    };
    loop.advance(2.5);
    EXPECT_EQ(events.events.size(), 6u);
    EXPECT_DOUBLE_EQ(events.times.back(), 2.0);
}

}  // namespace
}  // namespace platform::headless
