// Leaving the registration screen while its answer is on its way, in the real app against
// a demo service that answers slowly.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

TEST(RegistrationJourneys, BackWhileTheAnswerIsOnItsWayLeavesTheAppOnTheLoginScreen) {
    QTemporaryDir dir;
    qt_testing::DemoServiceProcess service{{"--fault", "http-slow"}};
    // The wrong sign-in goes out after the registration, so its answer comes after that
    // one; a "Success" alert would stand in front of its "Error" alert.
    const auto result = qt_testing::runWendleScript(
        dir, service,
        "wait-for \"screen: ViewController\" 30\n"
        "tap \"Create a new account\"\n"
        "wait-for \"screen: NewAccountViewController\" 30\n"
        "fill nameTF \"late\"\n"
        "fill countryTF \"DE\"\n"
        "fill areaTF \"Bavaria\"\n"
        "fill addressTxtVw \"Main St 1\"\n"
        "fill phoneTF \"+49 89 1234\"\n"
        "fill emailTF \"late@example.com\"\n"
        "fill passwordTF \"late\"\n"
        "fill newsLetterTF \"0\"\n"
        "tap \"Create Account\"\n"
        "back\n"
        "expect \"screen: ViewController\"\n"
        "fill userNameTxtFld \"demo\"\n"
        "fill passwordTxtFld \"wrong\"\n"
        "tap \"Sign In\"\n"
        "wait-for \"alert: Error | No account available with given details | OK\" 30\n"
        "tap \"OK\"\n"
        "expect \"screen: ViewController\"\n"
        "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

}  // namespace
