// The text picture of the screen: content in tree order, only what is shown, then the
// overlays and the alert that is up.

#include "platform/automation/screen_dump.h"

#include <functional>
#include <sstream>

#include "tests/automation/sample_screen.h"

namespace automation_test {
namespace {

using platform::automation::dumpScreen;

TEST_F(SampleScreenTest, DumpShowsTheVisibleScreenInOrder) {
    // Over the screen's view: a notice; over the window: a progress overlay and one that
    // is already hidden. Two alerts queue; the first is up.
    auto notice = ProgressHUD::showHUDAddedTo(form->view(), false);
    // With the notice flag, the overlay is listed as notice rather than hud.
    notice->setNotice(true);
    notice->setLabelText("Please check internet connection!");
    auto hud = ProgressHUD::showHUDAddedTo(*window, false);
    hud->setLabelText("Connecting");
    // The details text follows the label after " | ".
    hud->setDetailsLabelText("50%");
    auto gone = ProgressHUD::showHUDAddedTo(*window, false);
    gone->setLabelText("Gone");
    gone->hide(false);
    showAlert("Connection Alert", "Please check internet connection", {"Retry"});
    showAlert("Error", "second in the queue");

    // Left out: the empty and hidden labels, the button with alpha 0, the empty image, the hidden
    // overlay and the queued alert. Rows are numbered across sections, so Gamma, section 1 row 0,
    // is row 2, and Delta does not fit. The image button shows as [info] and the secure field as
    // stars.
    EXPECT_EQ(dumpScreen(),
              "screen: FormViewController\n"
              "title: Sign In\n"
              "item: < Main Menu\n"
              "item: refresh\n"
              "label: Welcome\n"
              "field userNameTxtFld: anna\n"
              "field passwordTxtFld: ********\n"
              "button: Login\n"
              "button: [info]\n"
              "image logo: 100x50 brand_logo\n"
              "row 0: Alpha | online\n"
              "row 1: Beta\n"
              "row 2: Gamma\n"
              "notice: Please check internet connection!\n"
              "hud: Connecting | 50%\n"
              "alert: Connection Alert | Please check internet connection | OK, Retry\n");
}

TEST_F(SampleScreenTest, DumpFollowsScrollingAndTheCellsOwnContent) {
    // Scrolling to Delta, section 1 row 1, moves Alpha off the screen; the numbering runs across
    // sections, so Delta is row 3.
    form->table->scrollToRowAtIndexPath({1, 1});
    auto* cell = form->table->cellForRowAtIndexPath({1, 1});
    ASSERT_NE(cell, nullptr);
    // A label added to the cell's content view is listed right after its row.
    addTo<Label>(cell->contentView(), {0, 0, 50, 20})->setText("3 min ago");
    const std::string dump = dumpScreen();
    EXPECT_EQ(dump.find("row 0:"), std::string::npos);
    EXPECT_NE(dump.find("row 3: Delta\nlabel: 3 min ago\n"), std::string::npos) << dump;
}

TEST_F(SampleScreenTest, ValuesStayOnOneLine) {
    // Backslashes are doubled, and CR and LF are written as \r and \n, so a value never breaks the
    // layout of one line per item.
    addTo<Label>(form->view(), {0, 540, 320, 20})->setText("a \\ b");
    form->view().find<TextField>("userNameTxtFld")->setText("Main St 1\r\nMunich");
    showAlert("Error", "No account\nTry again");
    const std::string dump = dumpScreen();
    EXPECT_NE(dump.find("\nlabel: a \\\\ b\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nfield userNameTxtFld: Main St 1\\r\\nMunich\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\nalert: Error | No account\\nTry again | OK\n"), std::string::npos)
        << dump;
}

TEST_F(SampleScreenTest, PickersShowTheirRowsAndTheSelectedOne) {
    auto picker = addPicker({"M", "F"});
    // Selects row 1 of component 0; the dump lists all titles, then the selected index in
    // brackets.
    picker->selectRow(1, 0);
    EXPECT_NE(dumpScreen().find("\npicker genderPickerView: M | F [1]\n"), std::string::npos)
        << dumpScreen();
    // A hidden picker drops out of the dump.
    picker->setHidden(true);
    EXPECT_EQ(dumpScreen().find("picker"), std::string::npos);
    // A second picker with no titles shows as "(no rows)"; the hidden one shares its identifier
    // but is not listed.
    addPicker({});
    EXPECT_NE(dumpScreen().find("\npicker genderPickerView: (no rows)\n"), std::string::npos);
}

TEST_F(SampleScreenTest, ASwitchFollowsItsRow) {
    auto toggle = addSwitchToGamma();
    EXPECT_NE(dumpScreen().find("\nrow 2: Gamma\nswitch gammaSwitch: off\n"), std::string::npos)
        << dumpScreen();
    // The toggle turns the switch from off to on, and the dump line follows it.
    toggle->userDidToggle();
    EXPECT_NE(dumpScreen().find("\nswitch gammaSwitch: on\n"), std::string::npos) << dumpScreen();
}

TEST_F(SampleScreenTest, TheScreenGoesByItsDeclaredName) {
    // After the pop the menu is on top, and its line uses screenName, "MainMenuViewController".
    navigation->popViewControllerAnimated(false);  // the class MenuViewController
    EXPECT_EQ(dumpScreen().rfind("screen: MainMenuViewController\n", 0), 0u) << dumpScreen();
}

struct BarCase {
    // The name the test instance takes, a change made to the stack before the dump, and the bar
    // items expected, in order.
    const char* name;
    std::function<void(NavigationController&, FormViewController&)> change;
    std::vector<std::string> items;
};

class BarItemsTest : public SampleScreenTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarItemsTest, ItemsFollowTheNavigationBar) {
    GetParam().change(*navigation, *form);
    std::vector<std::string> items;
    std::istringstream lines(dumpScreen());
    // substr(6) cuts off the six characters of "item: ".
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("item: ", 0) == 0)
            items.push_back(line.substr(6));
    EXPECT_EQ(items, GetParam().items);
}

// Unchanged, the back item takes the previous screen's title, and with that title empty it reads
// "< Back". A hidden back button removes it, and a left item takes its place. A hidden bar or the
// root screen lists no items.
INSTANTIATE_TEST_SUITE_P(
    Bars, BarItemsTest,
    ::testing::Values(
        BarCase{"Untouched", [](auto&, auto&) {}, {"< Main Menu", "refresh"}},
        BarCase{"PreviousWithoutTitle",
                [](auto& nav, auto&) { nav.viewControllers()[0]->setTitle(""); },
                {"< Back", "refresh"}},
        BarCase{"BackHidden",
                [](auto&, auto& form) { form.navigationItem().setHidesBackButton(true); },
                {"refresh"}},
        BarCase{"LeftItemReplacesBack",
                [](auto&, auto& form) {
                    auto edit = std::make_shared<BarButtonItem>();
                    edit->title = "Edit";
                    form.navigationItem().setLeftBarButtonItem(edit);
                },
                {"Edit", "refresh"}},
        BarCase{"BarHidden", [](auto& nav, auto&) { nav.setNavigationBarHidden(true); }, {}},
        BarCase{"RootScreen", [](auto& nav, auto&) { nav.popViewControllerAnimated(false); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a runtime but no window made key, the dump has only its screen line.
TEST(ScreenDumpTest, WithoutAWindowSaysSo) {
    platform::headless::HeadlessRuntime runtime;
    EXPECT_EQ(dumpScreen(), "screen: (none)\n");
}

}  // namespace
}  // namespace automation_test
