// A user's first journeys in the real app against the demo service: signing in, a wrong
// password, signing out and in again, and creating an account to sign in with.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

// Each test runs the real app against its own demo service, which writes every request, passwords
// included, to an access log in the test's directory.
class SignInJourneys : public ::testing::Test {
  protected:
    // Runs the script in the app against this fixture's service and directory, and returns once
    // the program ends.
    qt_testing::ProgramRun run(const std::string& script) {
        return qt_testing::runWendleScript(dir, service, script);
    }
    // The result of open is not checked, so a log that cannot be read gives empty text and the
    // finds below fail.
    std::string accessLog() {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }

    // Members are built in the order they are declared. log needs dir, and service needs log, so
    // this order must be kept.
    QTemporaryDir dir;
    QString log = dir.filePath("access.log");
    // With the passwords: the journeys check what reached the service.
    qt_testing::DemoServiceProcess service{{"--access-log", log, "--log-passwords"}};
};

// An exit code of 0 means every wait-for and expect in the script held.
TEST_F(SignInJourneys, SignInAsDemo) {
    const auto result = run(qt_testing::kSignInAsDemo + "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// The exact alert text must appear within 30 s, and OK must lead back to the sign-in screen.
TEST_F(SignInJourneys, AWrongPasswordGetsTheErrorAlert) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "fill userNameTxtFld \"demo\"\n"
            "fill passwordTxtFld \"wrong\"\n"
            "tap \"Sign In\"\n"
            "wait-for \"alert: Error | No account available with given details | OK\" 30\n"
            "tap \"OK\"\n"
            "expect \"screen: ViewController\"\n"
            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// After logging out, the user name field still holds "demo", so only the password is typed again.
TEST_F(SignInJourneys, SignOutAndBackIn) {
    const auto result = run(qt_testing::kSignInAsDemo +
                            "tap \"Logout\"\n"
                            "wait-for \"screen: ViewController\" 30\n"
                            "expect \"field userNameTxtFld: demo\"\n"
                            "fill passwordTxtFld \"demo\"\n"
                            "tap \"Sign In\"\n"
                            "wait-for \"screen: MainMenuViewController\" 30\n"
                            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// The address spans two lines and the password holds &, a space and +, so all three must be
// percent-encoded to reach the service intact. Signing in with the new account proves that the
// service stored what was sent.
TEST_F(SignInJourneys, CreateAnAccountAndSignInWithIt) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "tap \"Create a new account\"\n"
            "wait-for \"screen: NewAccountViewController\" 30\n"
            "fill nameTF \"newbie\"\n"
            "fill countryTF \"DE\"\n"
            "fill areaTF \"Bavaria\"\n"
            "fill addressTxtVw \"Main St 1\\nMunich\"\n"
            "fill phoneTF \"+49 89 1234\"\n"
            "tap \"Gender\"\n"
            "pick genderPickerView F\n"
            "tap \"Done\"\n"
            "fill emailTF \"newbie@example.com\"\n"
            "fill passwordTF \"p&ss word+1\"\n"
            "fill newsLetterTF \"1\"\n"
            "tap \"Create Account\"\n"
            "wait-for \"alert: Success | Account created successfully | OK\" 30\n"
            "tap \"OK\"\n"
            "expect \"screen: ViewController\"\n"
            "fill userNameTxtFld \"newbie\"\n"
            "fill passwordTxtFld \"p&ss word+1\"\n"
            "tap \"Sign In\"\n"
            "wait-for \"screen: MainMenuViewController\" 30\n"
            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The two-line address, the picked gender and the password reached the service whole,
    // percent-encoded.
    const std::string requests = accessLog();
    // The name begins the query string.
    EXPECT_NE(requests.find("/createUsername.php?name=newbie&"), std::string::npos) << requests;
    // A space becomes %20 and the newline becomes %0A. The parameter is named adress, as the
    // service expects.
    EXPECT_NE(requests.find("&adress=Main%20St%201%0AMunich&"), std::string::npos) << requests;
    EXPECT_NE(requests.find("&gender=F&"), std::string::npos) << requests;
    // & becomes %26, a space %20 and + %2B. Left raw, & would split the query and + could be read
    // as a space.
    EXPECT_NE(requests.find("username=newbie&password=p%26ss%20word%2B1&"), std::string::npos)
        << requests;
}

}  // namespace
