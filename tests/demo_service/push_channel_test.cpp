// The push channel over real HTTP on loopback: register, poll with the token's secret,
// time-out, unknown tokens and refused secrets, a shutdown that releases a waiting poll,
// and the flood fault mode.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "tools/demo-service/push_channel.h"

namespace {

class PushChannelTest : public ::testing::Test {
  protected:
    explicit PushChannelTest(demo::Fault fault = demo::Fault::None) : channel(fault) {
        // stop() is ignored until the server runs; without a port it never will.
        while (port > 0 && !server.is_running())
            std::this_thread::yield();
        client.set_read_timeout(10);
    }
    ~PushChannelTest() override {
        channel.shutdown();
        server.stop();
        listener.join();
    }

    // The registration as the answer's two lines give it; empty on any other answer.
    demo::PushChannel::Registration registerDevice() {
        const auto answer = client.Get("/push/register");
        std::smatch lines;
        if (!answer || answer->status != 200 ||
            !std::regex_match(answer->body, lines, std::regex("([^\n]*)\n([^\n]*)\n")))
            return {};
        return {lines[1], lines[2]};
    }
    httplib::Result poll(const demo::PushChannel::Registration& device, const std::string& wait) {
        return client.Get("/push/poll?token=" + device.token + "&wait=" + wait,
                          {{"X-Push-Secret", device.pollSecret}});
    }
    // Starts a long poll on its own connection and returns once it waits in the channel.
    std::future<httplib::Result> waitingPoll(const demo::PushChannel::Registration& device) {
        auto result = std::async(std::launch::async, [this, device] {
            httplib::Client own("127.0.0.1", port);
            own.set_read_timeout(10);  // well below the wait: only a wake-up answers in time
            return own.Get("/push/poll?token=" + device.token + "&wait=30",
                           {{"X-Push-Secret", device.pollSecret}});
        });
        while (channel.waiting() == 0 &&
               result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            std::this_thread::yield();
        return result;
    }

    demo::PushChannel channel;
    httplib::Server server;
    const int port = [this] {
        channel.addRoutes(server);
        return server.bind_to_any_port("127.0.0.1");
    }();
    std::thread listener{[this] { server.listen_after_bind(); }};
    httplib::Client client{"127.0.0.1", port};
};

TEST_F(PushChannelTest, RegisterHandsOutFreshHexTokensWithSecretsOfTheirOwn) {
    const auto first = registerDevice();
    const auto second = registerDevice();
    for (const auto& device : {first, second}) {
        EXPECT_TRUE(std::regex_match(device.token, std::regex("[0-9a-f]{64}"))) << device.token;
        EXPECT_TRUE(std::regex_match(device.pollSecret, std::regex("[0-9a-f]{64}")))
            << device.pollSecret;
        EXPECT_NE(device.token, device.pollSecret);
        EXPECT_TRUE(channel.isRegistered(device.token));
        EXPECT_TRUE(channel.holdsSecret(device.token, device.pollSecret));
    }
    EXPECT_NE(first.token, second.token);
    EXPECT_NE(first.pollSecret, second.pollSecret);
    EXPECT_FALSE(channel.holdsSecret(first.token, second.pollSecret));
    EXPECT_FALSE(channel.isRegistered(std::string(64, '0')));
}

TEST_F(PushChannelTest, PollGivesQueuedPayloadsInOrderThenTimesOut) {
    const auto device = registerDevice();
    const auto other = registerDevice();
    ASSERT_TRUE(channel.push(device.token, R"({"aps":{"alert":"first"}})"));
    ASSERT_TRUE(channel.push(device.token, R"({"aps":{"alert":{"body":"second"}}})"));

    auto answer = poll(device, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(answer->body, R"({"aps":{"alert":"first"}})");
    answer = poll(device, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"aps":{"alert":{"body":"second"}}})");

    answer = poll(device, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    answer = poll(other, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204) << "a payload went to the wrong token";
}

// Whoever knows a token (it is logged, and requests carry it) cannot take its payloads.
TEST_F(PushChannelTest, UnknownTokensWrongSecretsAndBadWaitsAreRefused) {
    EXPECT_FALSE(channel.push("feed", "{}"));
    const auto device = registerDevice();
    const auto other = registerDevice();
    ASSERT_TRUE(channel.push(device.token, R"({"aps":{"alert":"private"}})"));
    struct Case {
        std::string target;
        std::optional<std::string> secret;  // none: no secret header
        int status;
    };
    const std::string own = "/push/poll?token=" + device.token;
    const Case cases[] = {
        {"/push/poll?token=feed&wait=0", device.pollSecret, 404},
        {"/push/poll?wait=0", device.pollSecret, 404},
        {own + "&wait=0", std::nullopt, 403},
        {own + "&wait=0", "", 403},
        {own + "&wait=0", other.pollSecret, 403},
        {own + "&wait=0", device.pollSecret.substr(1), 403},
        {own + "&wait=0", device.token, 403},
        {own + "&wait=0&secret=" + device.pollSecret, std::nullopt, 403},
        {own + "&wait=soon", device.pollSecret, 400},
        {own + "&wait=-1", device.pollSecret, 400},
        {own + "&wait=nan", device.pollSecret, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " secret " + c.secret.value_or("(none)"));
        httplib::Headers headers;
        if (c.secret)
            headers.emplace("X-Push-Secret", *c.secret);
        const auto answer = client.Get(c.target, headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body.find("private"), std::string::npos);
    }
    const auto answer = poll(device, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"aps":{"alert":"private"}})") << "a refused poll took it";
}

TEST_F(PushChannelTest, PushWakesAWaitingPoll) {
    const auto device = registerDevice();
    auto polled = waitingPoll(device);
    ASSERT_TRUE(channel.push(device.token, R"({"aps":{"alert":"now"}})"));
    const auto answer = polled.get();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"aps":{"alert":"now"}})");
}

TEST_F(PushChannelTest, ShutdownReleasesAWaitingPollAndLaterOnes) {
    const auto device = registerDevice();
    auto polled = waitingPoll(device);
    channel.shutdown();
    const auto answer = polled.get();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 204);

    const auto later = poll(device, "30");
    ASSERT_TRUE(later) << httplib::to_string(later.error());
    EXPECT_EQ(later->status, 204);
}

// push-flood: a poll that asks to wait is answered at once all the same, a payload when one
// is queued, else 204; no poll is left waiting.
class PushFloodTest : public PushChannelTest {
  protected:
    PushFloodTest() : PushChannelTest(demo::Fault::PushFlood) {}
};

TEST_F(PushFloodTest, EveryPollIsAnsweredAtOnce) {
    const auto device = registerDevice();
    ASSERT_TRUE(channel.push(device.token, R"({"aps":{"alert":"queued"}})"));
    // The client gives up long before the wait asked for: only an answer at once comes in.
    client.set_read_timeout(5);
    for (const auto& [status, body] :
         {std::pair{200, R"({"aps":{"alert":"queued"}})"}, std::pair{204, ""}, {204, ""}}) {
        const auto answer = poll(device, "30");
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, status);
        EXPECT_EQ(answer->body, body);
    }
    EXPECT_EQ(channel.waiting(), 0u);
    // The secret still guards the token.
    const auto refused = client.Get("/push/poll?token=" + device.token + "&wait=30");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
}

}  // namespace
