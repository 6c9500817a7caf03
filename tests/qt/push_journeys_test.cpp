// Push in the real app against the demo service's push channel: a new alert arrives as a
// notice over the menu, a gateway answering every poll at once is polled at most once a
// second, and without a gateway the registration fails with an empty token.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/wendle_process.h"

namespace {

using qt_testing::DemoServiceProcess;

class PushJourneys : public ::testing::Test {
  protected:
    QTemporaryDir dir;
};

// The lines of the access log at `path` that start with `start`.
std::vector<std::string> loggedLines(const QString& path, const std::string& start) {
    QFile file(path);
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    std::istringstream text(file.readAll().toStdString());
    for (std::string line; std::getline(text, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST_F(PushJourneys, ANewAlertArrivesAsANoticeOverTheMenu) {
    ASSERT_TRUE(qt_testing::writeSettings(dir, "isPushNotif=true\n"));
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

// push-flood answers every poll at once: the app waits out the rest of a second between
// polls instead of asking again at once. Seven polls take six seconds at least.
TEST_F(PushJourneys, AGatewayAnsweringAtOnceIsPolledAtMostOnceASecond) {
    const QString accessLog = dir.filePath("access.log");
    DemoServiceProcess service({"--fault", "push-flood", "--access-log", accessLog});
    const auto wendle = qt_testing::startWendleScript(
        dir, service,
        qt_testing::kSignInAsDemo + "wait-for-change \"screen: MainMenuViewController\" 300\n",
        QProcessEnvironment::systemEnvironment(),
        {"--push-url", QString::fromStdString(service.baseURL())});
    const auto polls = [&] { return loggedLines(accessLog, "GET /push/poll").size(); };
    ASSERT_TRUE(qt_testing::runUntil([&] { return polls() >= 1; }, 60))
        << wendle->readAllStandardError().toStdString();
    QElapsedTimer sinceTheFirst;
    sinceTheFirst.start();
    ASSERT_TRUE(qt_testing::runUntil([&] { return polls() >= 7; }, 60));
    // The first poll was seen a little after it came: the margin takes that in. An app
    // without the pause makes these polls within milliseconds.
    EXPECT_GE(sinceTheFirst.elapsed(), 4000);
    wendle->kill();
    wendle->waitForFinished();

    // The token alone in the URL: the poll secret travels in a header, which the log never
    // shows. A gateway that answers is not registered with again.
    for (const std::string& line : loggedLines(accessLog, "GET /push/poll"))
        EXPECT_TRUE(
            std::regex_match(line, std::regex("GET /push/poll\\?token=[0-9a-f]{64}&wait=25")))
            << line;
    EXPECT_EQ(loggedLines(accessLog, "GET /push/register").size(), 1u);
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
