// Push in the real app against the demo service's push channel: a new alert arrives as a
// notice over the menu, and without a gateway the registration fails with an empty token.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <regex>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

using qt_testing::DemoServiceProcess;

class PushJourneys : public ::testing::Test {
  protected:
    QTemporaryDir dir;
};

TEST_F(PushJourneys, ANewAlertArrivesAsANoticeOverTheMenu) {
    DemoServiceProcess service({"--alert-every", "1"});
    // The token reaches the service with a request sent after it came: the sign-in may be
    // quicker than the registration, the alerts list is not. Alerts follow within seconds.
    const auto run =
        qt_testing::runWendleScript(dir, service,
                                    qt_testing::kSignInAsDemo +
                                        "tap \"Alerts\"\n"
                                        "wait-for \"notice: Updated\" 30\n"
                                        "back\n"
                                        "wait-for \"screen: MainMenuViewController\" 30\n"
                                        "wait-for \"notice: \" 30\n"
                                        "dump\n"
                                        "quit\n",
                                    QProcessEnvironment::systemEnvironment(),
                                    {"--push-url", QString::fromStdString(service.baseURL())});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_TRUE(std::regex_search(run.err, std::regex("Push tOken---[0-9a-f]{64}\n"))) << run.err;
    const auto dumps = qt_testing::dumpsOf(run.out);
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0].rfind("screen: MainMenuViewController", 0), 0u) << dumps[0];
    // The demo's alerts name their unit: "<type> (<level>): <device>".
    EXPECT_TRUE(std::regex_search(dumps[0], std::regex("notice: .+ \\(.+\\): .+"))) << dumps[0];
}

TEST_F(PushJourneys, WithoutAGatewayTheRegistrationFailsAndRequestsCarryNoToken) {
    DemoServiceProcess service;
    const auto run =
        qt_testing::runWendleScript(dir, service, qt_testing::kSignInAsDemo + "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.err.find("failed to get token, error: no push gateway configured"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Push tOken---"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("&token=&"), std::string::npos) << run.err;
}

}  // namespace
