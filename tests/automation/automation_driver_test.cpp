// The driver: which thing a tap reaches, the other input commands, and scripts.

#include "platform/automation/automation_driver.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/headless/headless_host.h"
#include "platform/ui/application.h"
#include "tests/automation/sample_screen.h"

namespace automation_test {
namespace {

using platform::automation::AutomationDriver;

// Adds a driver over a headless host. out collects what the driver writes, such as dumps. Members
// are built in declaration order, so host and out exist before driver is constructed from them.
class DriverTest : public SampleScreenTest {
  public:
    // Runs a whole script given as text, line by line.
    AutomationDriver::Result run(const std::string& script) {
        std::istringstream in(script);
        return driver.runScript(in);
    }

    platform::headless::HeadlessHost host{runtime};
    std::ostringstream out;
    AutomationDriver driver{host, out};
};

// name becomes the test's parameter name. setup runs before command. effects is compared on every
// case, so a failing command must leave no effect.
struct TapCase {
    const char* name;
    std::function<void(DriverTest&)> setup;
    const char* command;
    Effects effects;
    const char* error = "";  // a part of the expected error, "" when the command succeeds
};

class TapTest : public DriverTest, public ::testing::WithParamInterface<TapCase> {};

// The item's identifier is its title plus "Item". The action pushes onto effects by reference, so
// the list must outlive the item.
std::shared_ptr<BarButtonItem> titledItem(const std::string& title, Effects& effects) {
    auto item = std::make_shared<BarButtonItem>();
    item->title = title;
    item->identifier = title + "Item";
    item->action = [&effects, title] { effects.push_back("item " + title); };
    return item;
}

TEST_P(TapTest, ReachesTheRightThing) {
    GetParam().setup(*this);
    auto result = driver.runCommand(GetParam().command);
    // An empty expected error means the command must succeed; otherwise its error must contain
    // that text.
    if (*GetParam().error == '\0') {
        EXPECT_TRUE(result.ok) << result.error;
    } else {
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
    }
    EXPECT_EQ(effects, GetParam().effects);
}

auto noSetup = [](DriverTest&) {};

// The cases fix what a tap finds first: an alert's buttons, then bar items, then buttons, then
// table rows. An alert blocks every other target and every other input. Hidden views are not
// found, and disabled ones fail by name. tap-row counts rows across sections from 0, so with 2 + 2
// rows, 3 is row 1.1 and 4 is out of range.
INSTANTIATE_TEST_SUITE_P(
    Taps, TapTest,
    ::testing::Values(
        TapCase{"Button", noSetup, "tap Login", {"button Login"}},
        TapCase{"SystemItemByName", noSetup, "tap refresh", {"item refresh"}},
        TapCase{"RowByTextLabel", noSetup, "tap Gamma", {"row 1.0"}},
        TapCase{"RowByLabelInItsContent",
                [](DriverTest& t) {
                    auto* cell = t.form->table->cellForRowAtIndexPath({0, 1});
                    // Any label in a cell's content view makes that cell tappable by the label's
                    // text.
                    addTo<Label>(cell->contentView(), {0, 0, 50, 20})->setText("12 min ago");
                },
                "tap \"12 min ago\"",
                {"row 0.1"}},
        TapCase{"BarItemBeforeButton",
                [](DriverTest& t) {
                    t.form->navigationItem().setRightBarButtonItems(
                        {titledItem("Login", t.effects)});
                },
                "tap Login",
                {"item Login"}},
        TapCase{"ButtonBeforeRow",
                [](DriverTest& t) {
                    // Giving row 0.0 the button's text shows that the button still wins over the
                    // row.
                    t.form->rows[0][0].first = "Login";
                    t.form->table->reloadData();
                },
                "tap Login",
                {"button Login"}},
        TapCase{"AlertFirst",
                [](DriverTest& t) { t.showAlert("Error", "Request failed", {"Login"}); },
                "tap Login",
                {"alert Error 1"}},
        TapCase{"AlertBlocksTheScreen",
                [](DriverTest& t) { t.showAlert("Error", "Request failed"); },
                "tap refresh",
                {},
                "has no button \"refresh\""},
        TapCase{"AlertBlocksOtherInput",
                [](DriverTest& t) { t.showAlert("Error", "Request failed"); },
                "tap-id loginBtn",
                {},
                "the alert \"Error\" is up"},
        TapCase{"HiddenButtonIsNotThere",
                [](DriverTest& t) { t.form->view().findById("loginBtn")->setHidden(true); },
                "tap Login",
                {},
                "nothing to tap shows \"Login\" on FormViewController"},
        TapCase{"DisabledButton",
                [](DriverTest& t) { t.form->view().find<Button>("loginBtn")->setEnabled(false); },
                "tap Login",
                {},
                "is disabled"},
        TapCase{"DisabledItem",
                [](DriverTest& t) {
                    t.form->navigationItem().rightBarButtonItems()[0]->setEnabled(false);
                },
                "tap-id refreshBtn",
                {},
                "is disabled"},
        TapCase{"ButtonById", noSetup, "tap-id infoBtn", {"button info"}},
        TapCase{"ItemById", noSetup, "tap-id refreshBtn", {"item refresh"}},
        TapCase{"UnknownId", noSetup, "tap-id nope", {}, "no button, switch or bar item nope"},
        TapCase{"SwitchByItsRowsText",
                [](DriverTest& t) { t.addSwitchToGamma(); },
                "tap Gamma",
                {"switch on"}},
        TapCase{"SwitchById",
                [](DriverTest& t) { t.addSwitchToGamma()->setOn(true); },
                "tap-id gammaSwitch",
                {"switch off"}},
        TapCase{"DisabledSwitch",
                [](DriverTest& t) { t.addSwitchToGamma()->setEnabled(false); },
                "tap Gamma",
                {},
                "the switch gammaSwitch is disabled"},
        TapCase{"RowAcrossSections", noSetup, "tap-row 3", {"row 1.1"}},
        TapCase{"RowOutOfRange", noSetup, "tap-row 4", {}, "no row 4 in a table of 4 rows"},
        TapCase{"RowNotANumber", noSetup, "tap-row x", {}, "wants a row number"},
        TapCase{"ReturnInField", noSetup, "return passwordTxtFld", {"return passwordTxtFld"}},
        TapCase{"ReturnInTheEntryWithTheKeyboard",
                [](DriverTest& t) {
                    t.form->view().find<TextField>("passwordTxtFld")->becomeFirstResponder();
                },
                "return",
                {"return passwordTxtFld"}},
        TapCase{"ReturnWithoutKeyboard", noSetup, "return", {}, "no entry has the keyboard"},
        TapCase{"ReturnWithTheKeyboardOnAHiddenEntry",
                [](DriverTest& t) {
                    auto* field = t.form->view().find<TextField>("passwordTxtFld");
                    field->becomeFirstResponder();
                    field->setHidden(true);
                },
                "return",
                {},
                "no entry has the keyboard"},
        TapCase{"PickByNumber",
                [](DriverTest& t) {
                    t.addPicker({"M", "F"});
                },
                "pick genderPickerView 1",
                {"pick F"}},
        TapCase{"PickByTitle",
                [](DriverTest& t) {
                    t.addPicker({"M", "F"});
                },
                "pick genderPickerView F",
                {"pick F"}},
        TapCase{"PickANumberTitlePastTheRows",
                [](DriverTest& t) {
                    // "2024" is past the two rows as a number, so the driver falls back to
                    // matching it as a title. "2" in the next case matches neither.
                    t.addPicker({"2023", "2024"});
                },
                "pick genderPickerView 2024",
                {"pick 2024"}},
        TapCase{"PickNoSuchRow",
                [](DriverTest& t) {
                    t.addPicker({"M", "F"});
                },
                "pick genderPickerView 2",
                {},
                "the picker genderPickerView has no row \"2\""},
        TapCase{"PickHiddenPicker",
                [](DriverTest& t) {
                    t.addPicker({"M", "F"})->setHidden(true);
                },
                "pick genderPickerView M",
                {},
                "no picker genderPickerView"},
        TapCase{"UnknownField", noSetup, "fill nope \"x\"", {}, "no text field nope"}),
    [](const auto& info) { return std::string(info.param.name); });

// Back works through the back button's title "Back", the previous screen's title "Sign In" or the
// back command. Each round pushes a third screen first, so the stack goes from 3 to 2. With the
// back button hidden, both ways fail.
TEST_F(DriverTest, BackByItsTitlesOrCommand) {
    for (const char* command : {"tap Back", "tap \"Sign In\"", "back"}) {
        navigation->pushViewController(std::make_shared<FormViewController>(effects), false);
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        auto result = driver.runCommand(command);
        EXPECT_TRUE(result.ok) << command << ": " << result.error;
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << command;
    }
    form->navigationItem().setHidesBackButton(true);
    EXPECT_FALSE(driver.runCommand("back").ok);
    EXPECT_FALSE(driver.runCommand("tap Back").ok);
}

// Answers the orientation query as told.
class RuleDelegate : public platform::ui::ApplicationDelegate {
  public:
    // Holds the window by reference, so the window must outlive this delegate.
    RuleDelegate(Window& window, int rule) : window_(window), rule_(rule) {}
    bool applicationDidFinishLaunchingWithOptions(const platform::ui::LaunchOptions&) override {
        return true;
    }
    // Answers every window with the same fixed orientation mask.
    std::optional<int> applicationSupportedInterfaceOrientationsForWindow(Window&) override {
        return rule_;
    }
    Window* window() const override { return &window_; }

  private:
    Window& window_;
    int rule_;
};

// Landscape swaps the 320x568 bounds to 568x320, and rotating to the current orientation is still
// ok. The dump shows an orientation line only in landscape. Once the portrait-only rule is in
// place, landscape fails, the bounds stay unchanged and portrait still works.
TEST_F(DriverTest, RotateTurnsTheWindowWhereTheAppAllowsIt) {
    ASSERT_TRUE(driver.runCommand("rotate landscape").ok);
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 568, 320}));
    EXPECT_NE(driver.dump().find("title: Sign In\norientation: landscape\n"), std::string::npos)
        << driver.dump();
    EXPECT_TRUE(driver.runCommand("rotate landscape").ok);
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 568, 320}));
    ASSERT_TRUE(driver.runCommand("rotate portrait").ok);
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(driver.dump().find("orientation"), std::string::npos);

    auto result = driver.runCommand("rotate sideways");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("landscape or portrait"), std::string::npos) << result.error;

    // Only from here on does a delegate answer the orientation query, so the earlier rotations ran
    // without a rule.
    platform::ui::Application application(
        std::make_unique<RuleDelegate>(*window, platform::ui::kOrientationMaskPortrait));
    result = driver.runCommand("rotate landscape");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("does not turn to landscape on FormViewController"),
              std::string::npos)
        << result.error;
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 320, 568}));
    EXPECT_TRUE(driver.runCommand("rotate portrait").ok);
}

// Resize sets the bounds directly, and the orientation follows the shape: 600x400 is wider than
// tall, so landscape. Each bad form (a missing part, a zero, a third part, a word) is refused
// without touching the last good 320x568.
TEST_F(DriverTest, ResizeShapesTheWindowWhateverTheTurningRule) {
    // A window dragged wider than tall lays out landscape even where the app never turns.
    platform::ui::Application application(
        std::make_unique<RuleDelegate>(*window, platform::ui::kOrientationMaskPortrait));
    ASSERT_TRUE(driver.runCommand("resize 600x400").ok);
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 600, 400}));
    EXPECT_NE(driver.dump().find("orientation: landscape"), std::string::npos);
    ASSERT_TRUE(driver.runCommand("resize 320x568").ok);
    EXPECT_EQ(driver.dump().find("orientation"), std::string::npos);

    for (const char* bad : {"600", "600x", "x400", "0x400", "600x400x2", "wide"}) {
        const auto result = driver.runCommand(std::string("resize ") + bad);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_NE(result.error.find("WIDTHxHEIGHT"), std::string::npos) << result.error;
    }
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 320, 568}));
}

// Login stays on screen, so both taps land. On Back the first tap returns to the root, which has
// no back button, so the second tap is skipped and the command still succeeds.
TEST_F(DriverTest, DoubleTapLandsTwiceOnlyWhereItsTargetStillShows) {
    ASSERT_TRUE(driver.runCommand("double-tap Login").ok);
    EXPECT_EQ(effects, (Effects{"button Login", "button Login"}));
    // The first tap leaves the form; the menu has no back button for the second.
    auto result = driver.runCommand("double-tap Back");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// An image view that takes double taps gets one; the dump counts the pictures it was given.
TEST_F(DriverTest, DoubleTapReachesAnImageThatTakesIt) {
    auto image = addTo<ImageView>(form->view(), {0, 300, 80, 60}, "camera");
    image->setDoubleTapAction([&] { effects.push_back("double tap camera"); });
    ASSERT_TRUE(driver.runCommand("double-tap camera").ok);
    EXPECT_EQ(effects, (Effects{"double tap camera"}));

    // Pictures are 2x2 with 16 bytes each. There are three setPicture calls with two distinct
    // pictures, and the dump reads #2.
    const auto picture =
        std::make_shared<const platform::Picture>(2, 2, std::vector<std::uint8_t>(16, 255));
    image->setPicture(picture);
    image->setPicture(picture);
    image->setPicture(
        std::make_shared<const platform::Picture>(2, 2, std::vector<std::uint8_t>(16, 0)));
    EXPECT_NE(driver.dump().find("image camera: 2x2 #2\n"), std::string::npos) << driver.dump();
}

// wait-for-pictures lets time pass until the view was given that many more pictures, and
// fails when they do not come in time.
TEST_F(DriverTest, WaitForPicturesCountsThePicturesGivenMeanwhile) {
    auto image = addTo<ImageView>(form->view(), {0, 300, 80, 60}, "camera");
    image->setPicture(
        std::make_shared<const platform::Picture>(1, 1, std::vector<std::uint8_t>(4)));
    // A new picture every 0.1 s from now on.
    std::function<void()> next = [&] {
        image->setPicture(
            std::make_shared<const platform::Picture>(1, 1, std::vector<std::uint8_t>(4)));
        form->scope().performAfter(0.1, next);
    };
    form->scope().performAfter(0.1, next);

    const double start = runtime.runLoop().now();
    // Five new pictures at one per 0.1 s take about 0.5 s. Twenty cannot come within 1 s. An
    // unknown view or a non-number count fails.
    ASSERT_TRUE(driver.runCommand("wait-for-pictures camera 5 1").ok);
    EXPECT_NEAR(runtime.runLoop().now() - start, 0.5, 0.15);
    EXPECT_FALSE(driver.runCommand("wait-for-pictures camera 20 1").ok);
    EXPECT_FALSE(driver.runCommand("wait-for-pictures nothing 1 1").ok);
    EXPECT_FALSE(driver.runCommand("wait-for-pictures camera many 1").ok);
}

TEST_F(DriverTest, MinimizeAndRestoreTellTheRuntime) {
    ASSERT_TRUE(driver.runCommand("minimize").ok);
    EXPECT_FALSE(runtime.windowShown().isShown());
    ASSERT_TRUE(driver.runCommand("restore").ok);
    EXPECT_TRUE(runtime.windowShown().isShown());
}

TEST_F(DriverTest, WaitForFileLetsTimePassUntilTheFileIsThere) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "driver-wait-for-file";
    std::filesystem::remove(file);
    // The temporary stream writes and closes at the end of this statement, at virtual 1.5 s.
    form->scope().performAfter(1.5, [&] { std::ofstream(file) << "x"; });
    auto result = driver.runCommand("wait-for-file \"" + file.string() + "\" 5");
    EXPECT_TRUE(result.ok) << result.error;
    // The wait ends within 0.1 s of the file's creation, once it is removed a one-second wait
    // fails.
    EXPECT_GE(runtime.runLoop().now(), 1.5);
    EXPECT_LT(runtime.runLoop().now(), 1.6);
    std::filesystem::remove(file);
    result = driver.runCommand("wait-for-file \"" + file.string() + "\" 1");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("did not appear"), std::string::npos) << result.error;
}

TEST_F(DriverTest, FillTypesIntoTheField) {
    // Fill also gives the field the keyboard.
    ASSERT_TRUE(driver.runCommand("fill userNameTxtFld \"john doe\"").ok);
    auto* field = form->view().find<TextField>("userNameTxtFld");
    EXPECT_EQ(field->text(), "john doe");
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(DriverTest, TwoLinesGoInAndAreFoundAsTheDumpWritesThem) {
    auto result =
        run("fill userNameTxtFld \"Main St 1\\nC:\\\\Docs\"\n"
            "expect \"field userNameTxtFld: Main St 1\\nC:\\\\Docs\"\n"
            "wait-for \"St 1\\nC:\" 0\n");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(form->view().find<TextField>("userNameTxtFld")->text(), "Main St 1\nC:\\Docs");
}

// The title changes at 1.22 s, and the wait ends before 1.3 s.
TEST_F(DriverTest, WaitForLetsTimePassUntilTheTextShows) {
    form->scope().performAfter(1.22, [&] { form->setTitle("Ready"); });
    auto result = driver.runCommand("wait-for \"title: Ready\" 5");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_GE(runtime.runLoop().now(), 1.22);
    EXPECT_LT(runtime.runLoop().now(), 1.3);
}

// The timeout stops exactly at 2.0 s. The error starts with the message and is followed by the
// dump, whose first line names the screen. rfind(x, 0) == 0 tests that the error starts with x.
TEST_F(DriverTest, WaitForFailsOnceTheSecondsHavePassed) {
    auto result = driver.runCommand("wait-for \"title: Ready\" 2");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind("\"title: Ready\" did not show within 2 seconds:\n"
                                 "screen: FormViewController\n",
                                 0),
              0u)
        << result.error;
    EXPECT_DOUBLE_EQ(runtime.runLoop().now(), 2.0);
    // A match lies within one line of the dump.
    EXPECT_FALSE(driver.runCommand("wait-for \"FormViewController\\ntitle\" 0").ok);
}

TEST_F(DriverTest, WaitForChangeWaitsUntilTheLineReadsDifferently) {
    form->setTitle("Loading");
    // Setting the same title again does not count as a change; only the new text at 3.1 s ends the
    // wait.
    form->scope().performAfter(0.5, [&] { form->setTitle("Loading"); });  // same text
    form->scope().performAfter(3.1, [&] { form->setTitle("Loaded 2"); });
    auto result = driver.runCommand("wait-for-change \"title:\" 5");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_GE(runtime.runLoop().now(), 3.1);
    EXPECT_LT(runtime.runLoop().now(), 3.2);

    // Starting from "Loaded 2", nothing changes within the second, so the wait fails with its own
    // message.
    result = driver.runCommand("wait-for-change \"title:\" 1");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind("the line with \"title:\" did not change within 1 seconds:\n", 0),
              0u)
        << result.error;
}

// Comment-only lines, blank lines and trailing # comments are skipped. The waits add up to 2.0 s,
// which fires the 2.0 s job. quit stops the script before the tap that would otherwise fail. The
// dump goes to out.
TEST_F(DriverTest, ScriptRunsLineByLineAndLetsTimePass) {
    bool fired = false;
    form->scope().performAfter(2.0, [&] { fired = true; });
    auto result =
        run("# sign in\n"
            "\n"
            "fill userNameTxtFld bob   # typed\n"
            "wait 1.5\n"
            "expect \"field userNameTxtFld: bob\"\n"
            "dump\n"
            "wait 0.5\n"
            "quit\n"
            "tap nothing-after-quit\n");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(driver.quitRequested());
    EXPECT_TRUE(fired);
    EXPECT_DOUBLE_EQ(runtime.runLoop().now(), 2.0);
    EXPECT_EQ(out.str().rfind("screen: FormViewController\n", 0), 0u);
}

TEST_F(DriverTest, InputLetsDueWorkRun) {
    // A tap's consequences scheduled for "now" have run when the next command starts.
    form->view().find<Button>("loginBtn")->setAction([&] {
        // Work scheduled for delay 0 has already run by the time runCommand returns.
        form->scope().performAfter(0, [&] { effects.push_back("after tap"); });
    });
    ASSERT_TRUE(driver.runCommand("tap Login").ok);
    EXPECT_EQ(effects, Effects{"after tap"});
}

struct ScriptErrorCase {
    const char* script;
    const char* error;
};

class ScriptErrorTest : public DriverTest, public ::testing::WithParamInterface<ScriptErrorCase> {};

TEST_P(ScriptErrorTest, StopsAtTheFailingLineAndNamesIt) {
    auto result = run(std::string("wait 1\n") + GetParam().script + "\nwait 10\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind(GetParam().error, 0), 0u) << result.error;
    EXPECT_DOUBLE_EQ(runtime.runLoop().now(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptErrorTest,
    ::testing::Values(ScriptErrorCase{"swipe left", "line 2: unknown command \"swipe\""},
                      ScriptErrorCase{"tap", "line 2: tap takes 1 argument"},
                      ScriptErrorCase{"fill userNameTxtFld", "line 2: fill takes 2 arguments"},
                      ScriptErrorCase{"dump now", "line 2: dump takes 0 arguments"},
                      ScriptErrorCase{"wait soon", "line 2: wait wants a number"},
                      ScriptErrorCase{"wait -1", "line 2: wait wants a number"},
                      ScriptErrorCase{"wait-for Ready soon", "line 2: wait-for wants a number"},
                      ScriptErrorCase{"wait-for Ready", "line 2: wait-for takes 2 arguments"},
                      ScriptErrorCase{"return a b", "line 2: return takes 0 or 1 arguments"},
                      ScriptErrorCase{"pick genderPickerView", "line 2: pick takes 2 arguments"},
                      ScriptErrorCase{"tap \"Login", "line 2: unterminated quote"},
                      ScriptErrorCase{"# fine\ntap Logout", "line 3: nothing to tap"},
                      ScriptErrorCase{"expect \"Logged in\"", "line 2: \"Logged in\" is not on"}));

// A screenshot saves the dump text to a file. A path in a missing directory fails, and a script
// file that is absent reports that it cannot be opened.
TEST_F(DriverTest, ScreenshotAndScriptFiles) {
    const auto dir = runtime.documentsDirectory();
    const auto shot = dir / "shot.txt";
    const auto script = dir / "tour.txt";
    std::ofstream(script) << "screenshot \"" << shot.string() << "\"\n";
    ASSERT_TRUE(driver.runScript(script).ok);
    std::ifstream saved(shot);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str(), driver.dump());

    EXPECT_FALSE(driver.runCommand("screenshot " + (dir / "missing" / "x.txt").string()).ok);
    auto missing = driver.runScript(dir / "absent.txt");
    EXPECT_NE(missing.error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace automation_test
