// The headless program entry: its command line, and a whole run driven by a script.

#include "platform/headless/headless_program.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/automation/sample_screen.h"

namespace platform::headless {
namespace {

std::variant<ProgramOptions, std::string> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tracker");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    return parseProgramOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(ProgramOptionsTest, KnownOptionsAndTheRestByName) {
    auto parsed = parse({"--script", "tour.txt", "--tablet", "--log-file=run.log", "--base-url",
                         "http://127.0.0.1:8000/", "--demo", "--data-dir=/tmp/x"});
    ASSERT_TRUE(std::holds_alternative<ProgramOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<ProgramOptions>(parsed);
    EXPECT_EQ(options.script, "tour.txt");
    EXPECT_EQ(options.logFile, "run.log");
    EXPECT_TRUE(options.tablet);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.values,
              (std::map<std::string, std::string>{
                  {"base-url", "http://127.0.0.1:8000/"}, {"demo", ""}, {"data-dir", "/tmp/x"}}));
}

TEST(ProgramOptionsTest, RejectsWrongCommandLines) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"tour.txt"}, {"--script"}, {"--script", "--tablet"}, {"--tablet=yes"}, {"-x"}}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parse(args))) << args[0];
    }
}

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
    automation_test::Effects effects_;
    std::shared_ptr<ui::Window> window_;
};

class ProgramRunTest : public ::testing::Test {
  protected:
    ~ProgramRunTest() override { std::filesystem::remove_all(dir_); }

    int runScript(const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        std::vector<std::string> args = {"tracker",  "--script", (dir_ / "script.txt").string(),
                                         "--tablet", "--color",  "blue"};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        return runHeadlessProgram(static_cast<int>(argv.size()), argv.data(),
                                  [this](const ProgramOptions& options) {
                                      seen = options;
                                      tabletScreen = env().device.screenWidth == 768;
                                      return std::make_unique<FormAppDelegate>();
                                  });
    }

    std::string read(const std::string& name) {
        std::ifstream file(dir_ / name);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path dir_ = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("program-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    ProgramOptions seen;
    bool tabletScreen = false;
};

TEST_F(ProgramRunTest, RunsTheScriptAgainstTheLaunchedApp) {
    const auto shot = (dir_ / "shot.txt").string();
    EXPECT_EQ(runScript("fill userNameTxtFld anna\nexpect \"field userNameTxtFld: anna\"\n"
                        "screenshot \"" +
                        shot + "\"\n"),
              0);
    EXPECT_EQ(seen.values.at("color"), "blue");
    EXPECT_TRUE(tabletScreen);
    EXPECT_NE(read("shot.txt").find("screen: FormViewController\n"), std::string::npos);
    EXPECT_EQ(ui::Window::keyWindow(), nullptr);  // the app is gone with the run
}

TEST_F(ProgramRunTest, AFailingScriptFailsTheRun) {
    EXPECT_EQ(runScript("tap \"No such thing\"\n"), 1);
}

}  // namespace
}  // namespace platform::headless
