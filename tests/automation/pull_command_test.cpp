// pull and release: a user's drag on the screen's table, step by step, and what the dump
// shows of the table and its pull-to-refresh header meanwhile.

#include <functional>
#include <sstream>

#include "platform/automation/automation_driver.h"
#include "platform/automation/screen_dump.h"
#include "platform/headless/headless_host.h"
#include "platform/ui/pull_to_refresh_header_view.h"
#include "tests/automation/sample_screen.h"
#include "tests/support/time_zone.h"

namespace automation_test {
namespace {

using platform::automation::AutomationDriver;
using platform::automation::dumpScreen;

// Seconds since 2001 of 2026-12-17 01:50 UTC.
constexpr double kLastUpdated = 819165000;

// The form's table events go to the header, as a refreshing screen forwards them.
class Refresher : public TableViewDelegate, public PullToRefreshHeaderDelegate {
  public:
    // Each reported offset is kept, so a test can see every step a pull makes, and then passed on
    // to the header.
    void scrollViewDidScroll(TableView& table) override {
        offsets.push_back(table.contentOffset());
        header->scrollViewDidScroll(table);
    }
    // The end of a drag reaches the header only while pullForRefresh is set; the fixture hands
    // that flag to the header by address.
    void scrollViewDidEndDragging(TableView& table, bool) override {
        if (pullForRefresh)
            header->scrollViewDidEndDragging(table);
    }
    // Counts triggers; once one has happened, the header is told that loading is under way.
    void pullToRefreshDidTrigger(PullToRefreshHeaderView&) override { ++triggers; }
    bool pullToRefreshIsLoading(PullToRefreshHeaderView&) override { return triggers > 0; }
    double pullToRefreshLastUpdated(PullToRefreshHeaderView&) override { return kLastUpdated; }

    // Framed 132 points tall at y -132, so it sits just above the table's content and comes into
    // view as the table is pulled down.
    std::shared_ptr<PullToRefreshHeaderView> header =
        std::make_shared<PullToRefreshHeaderView>(Rect{0, -132, 320, 132});
    bool pullForRefresh = false;
    int triggers = 0;
    std::vector<double> offsets;
};

class PullCommands : public SampleScreenTest {
  public:  // for the case table's setup functions
    // Takes the table's delegate away from the form, so table events reach the refresher instead.
    // The header's delegate is set before refreshLastUpdatedDate, because the date it shows comes
    // from pullToRefreshLastUpdated.
    PullCommands() {
        form->table->setDelegate(&refresher);
        form->table->addSubview(refresher.header);
        refresher.header->setDelegate(&refresher);
        refresher.header->setPullFlag(&refresher.pullForRefresh);
        refresher.header->refreshLastUpdatedDate();
    }
    // The dump's lines about the table and its header.
    std::vector<std::string> tableLines() {
        std::vector<std::string> lines;
        std::istringstream dump(dumpScreen());
        // Keeps lines that start with "table" or "refresh header", or that mention "refresh...";
        // rfind from position 0 is a prefix test.
        for (std::string line; std::getline(dump, line);)
            if (line.rfind("table", 0) == 0 || line.rfind("refresh header", 0) == 0 ||
                line.find("refresh...") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // Fixes the time zone, so the last-updated text is the same on every machine.
    testing_support::ScopedTimeZone utc{"UTC"};
    Refresher refresher;
    // Members are built in declaration order, so host and out exist before driver takes them.
    platform::headless::HeadlessHost host{runtime};
    std::ostringstream out;
    AutomationDriver driver{host, out};
};

TEST_F(PullCommands, PullDragsInStepsAndHoldsReleaseLetsGo) {
    // Before any pull, only the header's line appears.
    EXPECT_EQ(tableLines(), std::vector<std::string>{"refresh header: normal \"Pull down to "
                                                     "refresh...\" \"Last Updated: 12/17/2026 "
                                                     "01:50:AM\""});

    // A pull moves in steps of 5 points and ends on the exact target: to 72 that is fourteen steps
    // down to -70, then -72. The table is still dragging after the command.
    ASSERT_TRUE(driver.runCommand("pull 72").ok);
    EXPECT_TRUE(form->table->isDragging());
    EXPECT_EQ(refresher.offsets, (std::vector<double>{-5, -10, -15, -20, -25, -30, -35, -40, -45,
                                                      -50, -55, -60, -65, -70, -72}));
    EXPECT_EQ(tableLines(),
              (std::vector<std::string>{
                  "table devicesTBVw: offset -72 inset 0",
                  "refresh header: pulling \"Release to refresh...\" \"Last Updated: 12/17/2026 "
                  "01:50:AM\""}));

    refresher.offsets.clear();
    // Pulling back from 72 to 60 steps the other way: -67, -62, then the exact -60.
    ASSERT_TRUE(driver.runCommand("pull 60").ok);
    EXPECT_EQ(refresher.offsets, (std::vector<double>{-67, -62, -60}));
    ASSERT_TRUE(driver.runCommand("pull 80").ok);

    // Release ends the drag. The header had the pull flag, so it triggered once and shows loading,
    // and the table sits at offset -60 with an inset of 60 though it was pulled to 80.
    ASSERT_TRUE(driver.runCommand("release").ok);
    EXPECT_FALSE(form->table->isDragging());
    EXPECT_EQ(refresher.triggers, 1);
    EXPECT_EQ(tableLines(),
              (std::vector<std::string>{
                  "table devicesTBVw: offset -60 inset 60",
                  "refresh header: loading \"Loading...\" \"Last Updated: 12/17/2026 01:50:AM\""}));
    // The rows still show, below the header.
    EXPECT_NE(dumpScreen().find("row 0: Alpha | online\n"), std::string::npos);
}

// Declared ahead so that RefusedCase can hold a setup that takes the fixture.
class RefusedPulls;

struct RefusedCase {
    const char* name;
    std::function<void(RefusedPulls&)> setup;
    const char* command;
    const char* error;
};

class RefusedPulls : public PullCommands, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPulls, FailWithTheReason) {
    // The setup runs on this fixture before the command, to bring about the state the refusal
    // needs.
    GetParam().setup(*this);
    auto result = driver.runCommand(GetParam().command);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
    // A refused command never leaves the table dragging.
    EXPECT_FALSE(form->table->isDragging());
}

// Cases: a word instead of a number, no argument, a hidden table, an alert that is up, a release
// with no pull, and a second release after a complete pull and release; each instance is named
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedPulls,
    ::testing::Values(
        RefusedCase{"NotANumber", [](RefusedPulls&) {}, "pull far",
                    "pull wants a number of points"},
        RefusedCase{"NoArgument", [](RefusedPulls&) {}, "pull", "pull takes 1 argument"},
        RefusedCase{"NoTable", [](RefusedPulls& t) { t.form->table->setHidden(true); }, "pull 80",
                    "no table to pull on FormViewController"},
        RefusedCase{"AlertUp", [](RefusedPulls& t) { t.showAlert("Error", "Try again"); },
                    "pull 80", "the alert \"Error\" is up"},
        RefusedCase{"ReleaseWithoutPull", [](RefusedPulls&) {}, "release", "no table is pulled"},
        RefusedCase{"ReleaseTwice",
                    [](RefusedPulls& t) {
                        // A complete pull and release, with results unchecked, so the next release
                        // finds nothing pulled.
                        t.driver.runCommand("pull 10");
                        t.driver.runCommand("release");
                    },
                    "release", "no table is pulled"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace automation_test
