// The push channel over real HTTP on loopback: register, poll, time-out, unknown tokens
// and a shutdown that releases a waiting poll.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include "tools/demo-service/push_channel.h"

namespace {

class PushChannelTest : public ::testing::Test {
  protected:
    PushChannelTest() {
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

    std::string registerToken() {
        const auto answer = client.Get("/push/register");
        if (!answer || answer->status != 200)
            return "";
        return answer->body;
    }
    httplib::Result poll(const std::string& token, const std::string& wait) {
        return client.Get("/push/poll?token=" + token + "&wait=" + wait);
    }
    // Starts a long poll on its own connection and returns once it waits in the channel.
    std::future<httplib::Result> waitingPoll(const std::string& token) {
        auto result = std::async(std::launch::async, [this, token] {
            httplib::Client own("127.0.0.1", port);
            own.set_read_timeout(10);  // well below the wait: only a wake-up answers in time
            return own.Get("/push/poll?token=" + token + "&wait=30");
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

TEST_F(PushChannelTest, RegisterHandsOutFreshHexTokens) {
    const std::string first = registerToken();
    const std::string second = registerToken();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{64}"))) << first;
    EXPECT_NE(first, second);
    EXPECT_TRUE(channel.isRegistered(first));
    EXPECT_FALSE(channel.isRegistered(std::string(64, '0')));
}

TEST_F(PushChannelTest, PollGivesQueuedPayloadsInOrderThenTimesOut) {
    const std::string token = registerToken();
    const std::string other = registerToken();
    ASSERT_TRUE(channel.push(token, R"({"aps":{"alert":"first"}})"));
    ASSERT_TRUE(channel.push(token, R"({"aps":{"alert":{"body":"second"}}})"));

    auto answer = poll(token, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(answer->body, R"({"aps":{"alert":"first"}})");
    answer = poll(token, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"aps":{"alert":{"body":"second"}}})");

    answer = poll(token, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    answer = poll(other, "0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204) << "a payload went to the wrong token";
}

TEST_F(PushChannelTest, UnknownTokensAndBadWaitsAreRefused) {
    EXPECT_FALSE(channel.push("feed", "{}"));
    const std::string token = registerToken();
    struct Case {
        std::string target;
        int status;
    };
    const Case cases[] = {
        {"/push/poll?token=feed&wait=0", 404},
        {"/push/poll?wait=0", 404},
        {"/push/poll?token=" + token + "&wait=soon", 400},
        {"/push/poll?token=" + token + "&wait=-1", 400},
        {"/push/poll?token=" + token + "&wait=nan", 400},
    };
    for (const Case& c : cases) {
        const auto answer = client.Get(c.target);
        ASSERT_TRUE(answer) << c.target;
        EXPECT_EQ(answer->status, c.status) << c.target;
    }
}

TEST_F(PushChannelTest, PushWakesAWaitingPoll) {
    const std::string token = registerToken();
    auto polled = waitingPoll(token);
    ASSERT_TRUE(channel.push(token, R"({"aps":{"alert":"now"}})"));
    const auto answer = polled.get();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"aps":{"alert":"now"}})");
}

TEST_F(PushChannelTest, ShutdownReleasesAWaitingPollAndLaterOnes) {
    const std::string token = registerToken();
    auto polled = waitingPoll(token);
    channel.shutdown();
    const auto answer = polled.get();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 204);

    const auto later = poll(token, "30");
    ASSERT_TRUE(later) << httplib::to_string(later.error());
    EXPECT_EQ(later->status, 204);
}

}  // namespace
