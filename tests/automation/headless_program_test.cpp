// The headless program: a whole run driven by a script.

#include "platform/headless/headless_program.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/log.h"
#include "tests/automation/sample_screen.h"

namespace platform::headless {
namespace {

// Builds the app at launch: a 320 by 568 window whose navigation stack starts at the form screen,
// made key and visible; the delegate keeps the window alive through window_.
class FormAppDelegate : public ui::ApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(const ui::LaunchOptions&) override {
        window_ = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window_->setRootViewController(std::make_shared<ui::NavigationController>(
            std::make_shared<automation_test::FormViewController>(effects_)));
        window_->makeKeyAndVisible();
        return true;
    }
    ui::Window* window() const override { return window_.get(); }

  private:
    // Declared before window_, so it is destroyed after the window and the form that writes to it.
    automation_test::Effects effects_;
    std::shared_ptr<ui::Window> window_;
};

class ProgramRunTest : public ::testing::Test {
  protected:
    // Each test gets a fresh fixture, so the directory made for it is removed when that test ends.
    ~ProgramRunTest() override { std::filesystem::remove_all(dir_); }

    // Writes the script, runs a whole program against it in tablet mode with the log in the same
    // directory, and returns the run's exit code; the factory runs inside the run, which is why
    // env() and logf can be used there.
    int runScript(const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        const ProgramSettings settings{.runtime = {.tablet = true},
                                       .logFile = dir_ / "run.log",
                                       .script = dir_ / "script.txt"};
        return runHeadlessProgram("tracker", settings, [this] {
            // A tablet run is expected to report a screen 768 points wide.
            tabletScreen = env().device.screenWidth == 768;
            logf("%s", "launched");
            return std::make_unique<FormAppDelegate>();
        });
    }

    std::string read(const std::string& name) {
        std::ifstream file(dir_ / name);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Named by process id, so test processes running at the same time use different directories.
    std::filesystem::path dir_ = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("program-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    bool tabletScreen = false;
};

TEST_F(ProgramRunTest, RunsTheScriptAgainstTheLaunchedApp) {
    const auto shot = (dir_ / "shot.txt").string();
    // The script types a name, checks the field shows it and writes a screenshot; every command
    // passing gives exit code 0.
    EXPECT_EQ(runScript("fill userNameTxtFld anna\nexpect \"field userNameTxtFld: anna\"\n"
                        "screenshot \"" +
                        shot + "\"\n"),
              0);
    EXPECT_TRUE(tabletScreen);
    EXPECT_NE(read("run.log").find("launched"), std::string::npos);
    // The log file is readable and writable by its owner alone.
    EXPECT_EQ(std::filesystem::status(dir_ / "run.log").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(read("shot.txt").find("screen: FormViewController\n"), std::string::npos);
    EXPECT_EQ(ui::Window::keyWindow(), nullptr);  // the app is gone with the run
}

TEST_F(ProgramRunTest, AFailingScriptFailsTheRun) {
    // A tap on something not on the screen fails the script, and the run exits with 1.
    EXPECT_EQ(runScript("tap \"No such thing\"\n"), 1);
}

}  // namespace
}  // namespace platform::headless
