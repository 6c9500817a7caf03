// The request pattern on the headless network: buffer handling, cancel-and-replace,
// tags, decoding, failures, and lifetimes of what a controller starts.

#include <gtest/gtest.h>

#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"
#include "service/request_slot.h"
#include "service/service_settings.h"
#include "service/url_masking.h"

namespace {

using platform::headless::HeadlessRuntime;
using Reply = platform::headless::ScriptedNetwork::Reply;
using service::RequestSlot;

// Records each finish as the connection's tag paired with the decoded text, and each failure as
// its description, so tests can check what reached the client and in what order.
struct Recorder : service::RequestSlotClient {
    std::vector<std::pair<std::string, std::string>> finished;  // tag, text
    std::vector<std::string> failed;
    void requestDidFinish(RequestSlot&, const std::string& text,
                          platform::URLConnection& connection) override {
        finished.emplace_back(connection.tag(), text);
    }
    void requestDidFail(RequestSlot&, const platform::URLError& error,
                        platform::URLConnection&) override {
        failed.push_back(error.localizedDescription);
    }
};

class RequestSlotTest : public ::testing::Test {
  protected:
    // The base URL is set in the constructor body, after the members are built but before any test
    // sends; send prefixes it to each relative path.
    RequestSlotTest() { service::setBaseURL("http://service.test"); }
    HeadlessRuntime runtime;
    Recorder client;
    platform::Scope scope;
    RequestSlot slot{client, scope};
};

TEST_F(RequestSlotTest, CollectsTheBodyAndHandsOverTheTextWithTheTag) {
    // A chunk size of 3 hands the body over in pieces, so the slot must join them before giving
    // the client the whole text.
    runtime.network().reply("getVideos.php", Reply{.body = "<v>success</v>", .chunkSize = 3});
    // send returns the full URL, with a slash put between the base and the path, and its second
    // argument becomes the connection's tag.
    const std::string url = slot.send("getVideos.php?username=u&password=p", "GetVideos");
    EXPECT_EQ(url, "http://service.test/getVideos.php?username=u&password=p");
    EXPECT_TRUE(slot.isRunning());
    runtime.advance(1);
    ASSERT_EQ(client.finished.size(), 1u);
    EXPECT_EQ(client.finished[0],
              std::make_pair(std::string("GetVideos"), std::string("<v>success</v>")));
    EXPECT_FALSE(slot.isRunning());
}

TEST_F(RequestSlotTest, ABodyThatIsNotUtf8ReadsAsEmpty) {
    // As the test's name says, this body is not valid UTF-8; the finish path is still taken, with
    // empty text, not the failure path.
    runtime.network().reply("listDevices.php", Reply{.body = "success \xFF"});
    slot.send("listDevices.php");
    runtime.advance(1);
    ASSERT_EQ(client.finished.size(), 1u);
    EXPECT_EQ(client.finished[0].second, "");
}

TEST_F(RequestSlotTest, ASecondRequestCancelsTheFirst) {
    runtime.network().reply("first", Reply{.body = "first success", .delay = 0.5});
    runtime.network().reply("second", Reply{.body = "second success", .delay = 0.2});
    // Timeline: first would answer at 0.5 s, but second is sent at 0.1 s and answers at 0.3 s;
    // only second reaches the client, and the network records first as Cancelled.
    slot.send("first");
    runtime.advance(0.1);
    slot.send("second");
    runtime.advance(2);
    ASSERT_EQ(client.finished.size(), 1u);
    EXPECT_EQ(client.finished[0].second, "second success");
    const auto record = runtime.network().requests();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].outcome, platform::headless::ScriptedNetwork::Outcome::Cancelled);
}

TEST_F(RequestSlotTest, AFailureReachesTheFailurePathOnly) {
    runtime.network().reply("alerts", Reply{.failure = platform::URLError{-1001, "timed out"}});
    slot.send("alerts");
    runtime.advance(1);
    EXPECT_TRUE(client.finished.empty());
    EXPECT_EQ(client.failed, std::vector<std::string>{"timed out"});
}

TEST_F(RequestSlotTest, TheRequestEndsWhenItsScopeCancelsAll) {
    runtime.network().reply("slow", Reply{.body = "success", .delay = 1});
    slot.send("slow");
    // Cancelling the scope ends the request at once: isRunning is false straight away and neither
    // callback fires later.
    scope.cancelAll();
    EXPECT_FALSE(slot.isRunning());
    runtime.advance(2);
    EXPECT_TRUE(client.finished.empty());
    EXPECT_TRUE(client.failed.empty());
    EXPECT_EQ(runtime.network().requests()[0].outcome,
              platform::headless::ScriptedNetwork::Outcome::Cancelled);

    slot.send("slow");
    runtime.advance(2);
    EXPECT_EQ(client.finished.size(), 1u) << "the slot still sends afterwards";
}

TEST_F(RequestSlotTest, SendingAgainFromInsideTheHandlerIsSafe) {
    struct Resender : service::RequestSlotClient {
        RequestSlot* slot = nullptr;
        int finishes = 0;
        // Sending from inside the finish callback starts a new request while the old finish is
        // still running; the count stops resending at the third finish, so exactly 3 are expected.
        void requestDidFinish(RequestSlot& s, const std::string&,
                              platform::URLConnection&) override {
            if (++finishes < 3)
                s.send("again");
        }
        void requestDidFail(RequestSlot&, const platform::URLError&,
                            platform::URLConnection&) override {}
    } resender;
    RequestSlot own(resender, scope);
    runtime.network().reply("again", Reply{.body = "success"});
    own.send("again");
    runtime.advance(5);
    EXPECT_EQ(resender.finishes, 3);
}

// A screen destroyed while it has a delayed perform, a timer and a request running:
// none of them may call into it afterwards.
TEST(ControllerLifetime, NothingCallsIntoADestroyedOwner) {
    HeadlessRuntime runtime;
    service::setBaseURL("http://service.test/");
    runtime.network().reply("slow", Reply{.body = "success", .delay = 1});
    // The counter is shared so it can still be read after the Screen is gone; any late call into
    // the screen would push it above 1.
    auto calls = std::make_shared<int>(0);

    struct Screen : service::RequestSlotClient {
        explicit Screen(std::shared_ptr<int> c) : calls(std::move(c)) {
            // The perform at 0.5 s, the timer repeating every 0.3 s and the 1 s request all hang
            // off the screen's scope and slot.
            scope.performAfter(0.5, [this] { ++*calls; });
            timer = scope.scheduledTimer(0.3, true, [this] { ++*calls; });
            slot.send("slow");
        }
        void requestDidFinish(RequestSlot&, const std::string&, platform::URLConnection&) override {
            ++*calls;
        }
        void requestDidFail(RequestSlot&, const platform::URLError&,
                            platform::URLConnection&) override {
            ++*calls;
        }
        std::shared_ptr<int> calls;
        platform::Scope scope;
        std::shared_ptr<platform::Timer> timer;
        // Declared after scope, so the slot is built with a constructed scope and, members being
        // destroyed in reverse order, is destroyed before it.
        RequestSlot slot{*this, scope};
    };

    auto screen = std::make_unique<Screen>(calls);
    // At 0.35 s only the timer has fired, once at 0.3 s; the 0.5 s perform and the 1 s answer are
    // still pending.
    runtime.advance(0.35);
    EXPECT_EQ(*calls, 1) << "the timer fired once while the screen lived";
    screen.reset();
    runtime.advance(5);
    // The run loop is expected to hold nothing more, so destroying the screen removed its perform,
    // timer and request rather than leaving them to fire.
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(runtime.runLoop().pendingCount(), 0u);
}

TEST(LoggedURLs, ShowThePasswordMasked) {
    HeadlessRuntime runtime;
    // The %@ in the format is filled with the URL, and the password value, percent-encoded here,
    // is replaced by five asterisks in the logged line.
    service::logRequestURL("loginUrl=%@",
                           "http://h/verifyUsername.php?username=demo&password=p%26ss&token=");
    ASSERT_EQ(runtime.log().lines().size(), 1u);
    EXPECT_EQ(runtime.log().lines()[0],
              "loginUrl=http://h/verifyUsername.php?username=demo&password=*****&token=");
}

}  // namespace
