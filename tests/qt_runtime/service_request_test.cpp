// The Qt runtime against the demo service on loopback: a sign-in request sent the way the
// screens send theirs, through a request slot, and its answer read by its status words.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <string>

#include "platform/qt/qt_runtime.h"
#include "service/endpoints.h"
#include "service/request_slot.h"
#include "service/service_settings.h"
#include "service/status_words.h"
#include "tests/qt/demo_service_process.h"
#include "tests/qt/event_loop.h"

namespace {

using service::Status;

class Client : public service::RequestSlotClient {
  public:
    std::optional<std::string> answer;
    std::optional<platform::URLError> error;

    void requestDidFinish(service::RequestSlot&, const std::string& text,
                          platform::URLConnection&) override {
        answer = text;
    }
    void requestDidFail(service::RequestSlot&, const platform::URLError& e,
                        platform::URLConnection&) override {
        error = e;
    }
};

// A runtime pointed at a fresh demo service (started with `serviceArguments`).
class QtServiceTest : public ::testing::Test {
  protected:
    explicit QtServiceTest(const QStringList& serviceArguments = {})
        : service_(serviceArguments),
          runtime_({.dataDirectory = data_.path().toStdString(),
                    .keychainService = "tracker-tests",
                    .serviceURL = service_.baseURL()}) {
        service::setBaseURL(service_.baseURL());
    }

    // Signs in as `user` and returns the outcome of the answer.
    Status signIn(const std::string& user, const std::string& password) {
        Client client;
        platform::Scope scope;
        service::RequestSlot slot(client, scope);
        slot.send(service::endpoints::verifyUsername(
            user, password, "", runtime_.environment().device.identifierForVendor));
        EXPECT_TRUE(qt_testing::runUntil([&] { return client.answer || client.error; }));
        EXPECT_FALSE(client.error) << client.error->localizedDescription;
        return service::successOrError(client.answer.value_or(""));
    }

    QTemporaryDir data_;
    qt_testing::DemoServiceProcess service_;
    platform::qt::QtRuntime runtime_;
};

TEST_F(QtServiceTest, SignInAnswersByItsStatusWords) {
    EXPECT_TRUE(platform::env().reachability->currentReachabilityStatus() !=
                platform::NetworkStatus::NotReachable);
    EXPECT_EQ(signIn("demo", "demo"), Status::Success);
    EXPECT_EQ(signIn("demo", "wrong"), Status::Error);
    EXPECT_EQ(signIn("nobody", "demo"), Status::Error);
}

class QtServiceNotUtf8Test : public QtServiceTest {
  protected:
    QtServiceNotUtf8Test() : QtServiceTest({"--fault", "http-not-utf8"}) {}
};

// Bytes that do not decode make the empty text: no status word is found.
TEST_F(QtServiceNotUtf8Test, UndecodableAnswerHasNoOutcome) {
    EXPECT_EQ(signIn("demo", "demo"), Status::None);
}

}  // namespace
