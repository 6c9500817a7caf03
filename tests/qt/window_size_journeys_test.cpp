// The forms in a window of another shape than the phone's: Tessaro turned to landscape keeps
// every control of its sign-in and registration forms within reach, by the keyboard too.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

class WindowSizeJourneys : public ::testing::Test {
  protected:
    qt_testing::ProgramRun run(const std::string& script) {
        return qt_testing::runTessaroScript(dir, service, script);
    }

    QTemporaryDir dir;
    qt_testing::DemoServiceProcess service;
};

TEST_F(WindowSizeJourneys, LandscapeFormsScrollToTheirLastButtons) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "resize 480x320\n"
            "expect \"orientation: landscape\"\n"
            // User name, password, Sign In, then the button below the window's edge.
            "key Tab\nkey Tab\nkey Tab\nkey Tab\n"
            "expect-in-view \"Create a new account\"\n"
            "key Space\n"
            "wait-for \"screen: NewAccountViewController\" 10\n"
            // Nine entries and Gender, then the form's button.
            "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
            "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
            "expect-in-view \"Create Account\"\n"
            // The gender picker's Done shows below the bar.
            "key Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\n"
            "key Space\n"
            "expect-in-view \"Done\"\n"
            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// Without scrolling, the sign-in form's last button lies below a landscape window.
TEST_F(WindowSizeJourneys, AButtonBelowTheWindowIsNotInView) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "resize 480x320\n"
            "expect-in-view \"Create a new account\"\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("\"Create a new account\" lies outside the window"),
              std::string::npos)
        << result.err;
}

}  // namespace
