// The Qt push service against a gateway of the test's own: the poll secret on the wire (a
// header, never the URL), payloads handed to the app and, unless the user switched
// notifications off, to the desktop; and its end with the runtime that made it, whatever
// its registration is doing.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/push.h"
#include "platform/push_payload.h"
#include "platform/qt/qt_push_service.h"
#include "platform/qt/qt_runtime.h"
#include "platform/ui/application.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::qt::QtPushService;
using platform::qt::QtRuntime;
using qt_testing::LoopbackHttpServer;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kSecret = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// Keeps what the push service hands to the app.
class RecordingDelegate : public platform::ui::ApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(const platform::ui::LaunchOptions&) override {
        return true;
    }
    platform::ui::Window* window() const override { return nullptr; }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        const std::string& deviceToken) override {
        tokens.push_back(deviceToken);
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        const std::string& errorDescription) override {
        failures.push_back(errorDescription);
    }
    void applicationDidReceiveRemoteNotification(const platform::PushValue& userInfo) override {
        messages.push_back(platform::alertMessage(userInfo).value_or("(no message)"));
    }
    bool applicationShowsRemoteNotifications() const override { return shows; }

    bool shows = true;
    std::vector<std::string> tokens;
    std::vector<std::string> failures;
    std::vector<std::string> messages;
};

class QtPushServiceTest : public ::testing::Test {
  protected:
    platform::qt::RuntimeOptions runtimeOptions(const std::string& gateway = {}) const {
        return {.dataDirectory = dir.path().toStdString(),
                .keychainService = "tracker-tests",
                .pushGatewayURL = gateway};
    }

    QTemporaryDir dir;
    RecordingDelegate* delegate = new RecordingDelegate;
    platform::ui::Application application{std::unique_ptr<RecordingDelegate>(delegate)};
};

TEST_F(QtPushServiceTest, PayloadsReachTheAppAndTheDesktopUnlessSwitchedOff) {
    // The desktop's copy is for a window that is not the active one; no test window is.
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    const std::string pollPath = "/push/poll?token=" + kToken + "&wait=25";
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "notifications on" : "notifications off");
        LoopbackHttpServer gateway;
        gateway.route("/push/register",
                      {.body = QByteArray::fromStdString(kToken + "\n" + kSecret + "\n")});
        gateway.route(pollPath, {.body = R"({"aps":{"alert":"Door open: Van 1"}})"});
        QtRuntime runtime(runtimeOptions());
        delegate->shows = shows;
        delegate->messages.clear();
        std::vector<std::string> desktop;
        QtPushService push(gateway.url("/"), "Wendle",
                           [&](const std::string& message) { desktop.push_back(message); });
        push.registerForRemoteNotifications();
        ASSERT_TRUE(qt_testing::runUntil([&] { return !delegate->messages.empty(); }));
        push.stop();

        EXPECT_EQ(delegate->tokens.back(), platform::tokenTextForm(kToken));
        EXPECT_EQ(delegate->messages.front(), "Door open: Van 1");
        EXPECT_EQ(desktop, shows ? std::vector<std::string>{"Door open: Van 1"}
                                 : std::vector<std::string>{});
        // The token is the address; the secret goes in a header of the polls alone.
        const auto& heads = gateway.requestHeads();
        ASSERT_GE(heads.size(), 2u);
        EXPECT_TRUE(heads[0].startsWith("GET /push/register HTTP/1.1\r\n")) << heads[0].data();
        EXPECT_FALSE(heads[0].contains(kSecret.c_str()));
        EXPECT_TRUE(heads[1].startsWith(("GET " + pollPath + " HTTP/1.1\r\n").c_str()))
            << heads[1].data();
        EXPECT_TRUE(heads[1].contains(("\r\nX-Push-Secret: " + kSecret).c_str()))
            << heads[1].data();
    }
    EXPECT_TRUE(delegate->failures.empty());
}

// A program that quits right after launch (a script's first command failing) ends its
// runtime before the registration's answer is delivered: the end neither waits for it nor
// lets an answer reach the app afterwards.
TEST_F(QtPushServiceTest, ARuntimeEndsWhileItsRegistrationIsUnanswered) {
    LoopbackHttpServer silentGateway;
    silentGateway.route("/push/register", {.behaviour = LoopbackHttpServer::Behaviour::Silent});
    for (const std::string& gateway : {std::string(), silentGateway.url("/")}) {
        SCOPED_TRACE(gateway.empty() ? "no gateway" : "a gateway that never answers");
        {
            QtRuntime runtime(runtimeOptions(gateway));
            runtime.environment().push->registerForRemoteNotifications();
            // Without a gateway the failure is answered later, not from inside the call;
            // with one, the registration is on its way once the gateway has the request.
            EXPECT_TRUE(delegate->failures.empty());
            if (!gateway.empty()) {
                ASSERT_TRUE(
                    qt_testing::runUntil([&] { return !silentGateway.requestHeads().empty(); }));
            }
        }
        qt_testing::runFor(0.2);
        EXPECT_TRUE(delegate->failures.empty());
        EXPECT_TRUE(delegate->tokens.empty());
    }
    ASSERT_EQ(silentGateway.requestHeads().size(), 1u);
    EXPECT_TRUE(silentGateway.requestHeads()[0].startsWith("GET /push/register "));
}

}  // namespace
