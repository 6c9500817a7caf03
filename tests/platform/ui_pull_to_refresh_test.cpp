// The pull-to-refresh header as a screen uses it: its states and the application's flag
// through a user's drags, the inset it keeps while loading, and its last-updated text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/memory_stores.h"
#include "platform/ui/pull_to_refresh_header_view.h"
#include "tests/support/time_zone.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

// Seconds since 2001 of 2026-12-17 01:50 UTC.
constexpr double kDecember17 = 819165000;

// The screen's part: rows, the forwarding of its table's events, and the refresh itself.
class RefreshingScreen : public TableViewDataSource,
                         public TableViewDelegate,
                         public PullToRefreshHeaderDelegate {
  public:
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath) override {
        return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    }
    // Every scroll reaches the header, but the end of a drag reaches it only while the flag the
    // header sets through setPullFlag is true.
    void scrollViewDidScroll(TableView& table) override { header->scrollViewDidScroll(table); }
    void scrollViewDidEndDragging(TableView& table, bool) override {
        if (pullForRefresh)
            header->scrollViewDidEndDragging(table);
    }
    // Marking the screen as loading makes pullToRefreshIsLoading answer true, which is why a
    // second release while loading does not trigger again.
    void pullToRefreshDidTrigger(PullToRefreshHeaderView&) override {
        ++triggers;
        loading = true;
    }
    bool pullToRefreshIsLoading(PullToRefreshHeaderView&) override { return loading; }
    double pullToRefreshLastUpdated(PullToRefreshHeaderView&) override { return lastUpdated; }

    // Set by the fixture's constructor to the header it owns, before any table event is forwarded.
    PullToRefreshHeaderView* header = nullptr;
    bool pullForRefresh = false;
    bool loading = false;
    int triggers = 0;
    double lastUpdated = kDecember17;
};

class PullToRefresh : public UiTest {
  protected:
    // The settings store goes into the environment before refreshLastUpdatedDate, which writes the
    // label text there; the header becomes a subview of the table, placed above its content.
    PullToRefresh() {
        environment.settings = &settings;
        table->setDataSource(&screen);
        table->setDelegate(&screen);
        table->addSubview(header);
        header->setDelegate(&screen);
        header->setPullFlag(&screen.pullForRefresh);
        header->refreshLastUpdatedDate();
        screen.header = header.get();
        table->reloadData();
    }
    // A user's drag through `offsets`; `release` lifts the finger at the end.
    void drag(const std::vector<double>& offsets, bool release) {
        // A drag is begun only if none is in progress, so consecutive calls without a release
        // continue one drag, as in the arrow test.
        if (!table->isDragging())
            table->userDidBeginDragging();
        for (double offset : offsets)
            table->userDidDragTo(offset);
        if (release)
            table->userDidEndDragging();
    }

    // Declared first, so UTC is in force before the constructor formats the last-updated text, and
    // it stays in force until the header is destroyed.
    testing_support::ScopedTimeZone utc{"UTC"};
    headless::MemorySettingsStore settings;
    RefreshingScreen screen;
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    // The header's 400-point frame ends at y = 0, just above the first row.
    std::shared_ptr<PullToRefreshHeaderView> header =
        std::make_shared<PullToRefreshHeaderView>(Rect{0, -400, 320, 400});
};

struct Pull {
    std::vector<double> offsets;
    bool release = false;
};

// delegateLoading is copied into the screen before the drags; the remaining fields are the
// expected state, flag, trigger count and top inset afterwards.
struct PullCase {
    const char* name;
    bool delegateLoading;
    std::vector<Pull> pulls;
    PullRefreshState state;
    bool flag;
    int triggers;
    double inset;
};

class PullStates : public PullToRefresh, public ::testing::WithParamInterface<PullCase> {};

// Gives the status text each state should show; the empty string covers a value outside the
// enumeration.
const char* statusOf(PullRefreshState state) {
    switch (state) {
        case PullRefreshState::Normal:
            return "Pull down to refresh...";
        case PullRefreshState::Pulling:
            return "Release to refresh...";
        case PullRefreshState::Loading:
            return "Loading...";
    }
    return "";
}

TEST_P(PullStates, FollowTheDragAndTheDelegate) {
    const PullCase& c = GetParam();
    screen.loading = c.delegateLoading;
    for (const Pull& pull : c.pulls)
        drag(pull.offsets, pull.release);
    EXPECT_EQ(header->state(), c.state);
    EXPECT_EQ(header->statusLabel().text(), statusOf(c.state));
    EXPECT_EQ(screen.pullForRefresh, c.flag);
    EXPECT_EQ(screen.triggers, c.triggers);
    EXPECT_EQ(table->contentInsetTop(), c.inset);
    // A running spinner and a hidden arrow go with Loading only, and the arrow is turned 180
    // degrees only in Pulling.
    const bool loading = c.state == PullRefreshState::Loading;
    EXPECT_EQ(header->spinner().isAnimating(), loading);
    EXPECT_EQ(header->arrowImage().isHidden(), loading);
    EXPECT_EQ(header->arrowRotationDegrees(), c.state == PullRefreshState::Pulling ? 180 : 0);
}

using S = PullRefreshState;
// While dragging, -66 arms and -65 does not, yet a release at -65 loads and one at -64 does not.
// Going back to -30 disarms, while going back to 0 stays armed. Once loading, the top inset
// follows the pull up to 60: a later drag to -20 gives 20, a drag to -120 gives 60, and a drag to
// +30 removes it.
INSTANTIATE_TEST_SUITE_P(
    Drags, PullStates,
    ::testing::Values(
        PullCase{"BeyondTheTriggerArms", false, {{{-30, -66}}}, S::Pulling, true, 0, 0},
        PullCase{"AtTheTriggerStaysNormal", false, {{{-30, -65}}}, S::Normal, true, 0, 0},
        PullCase{"BackUnderTheTriggerDisarms", false, {{{-70, -30}}}, S::Normal, false, 0, 0},
        PullCase{"BackToTheTopStaysArmed", false, {{{-70, 0}}}, S::Pulling, true, 0, 0},
        PullCase{"NothingWhileTheDelegateLoads", true, {{{-80}}}, S::Normal, true, 0, 0},
        PullCase{"ReleaseAtTheTriggerLoads", false, {{{-65}, true}}, S::Loading, true, 1, 60},
        PullCase{"ReleaseJustShortDoesNot", false, {{{-64}, true}}, S::Normal, false, 0, 0},
        PullCase{"ReleaseWhileTheDelegateLoads", true, {{{-80}, true}}, S::Normal, false, 0, 0},
        PullCase{
            "LoadingInsetFollowsThePull", false, {{{-80}, true}, {{-20}}}, S::Loading, true, 1, 20},
        PullCase{"LoadingInsetStopsAtItsHeight",
                 false,
                 {{{-80}, true}, {{-20, -120}}},
                 S::Loading,
                 true,
                 1,
                 60},
        PullCase{"LoadingInsetGoneWhenScrolledDown",
                 false,
                 {{{-80}, true}, {{30}}},
                 S::Loading,
                 true,
                 1,
                 0},
        PullCase{"ASecondReleaseWhileLoadingDoesNotTrigger",
                 false,
                 {{{-80}, true}, {{-90}, true}},
                 S::Loading,
                 true,
                 1,
                 60}),
    [](const auto& info) { return std::string(info.param.name); });

// A release at -80 holds the content at -60 under a 60-point inset animated over 0.2 s. Finishing
// returns inset and offset to 0 over 0.3 s and re-reads the last-updated time.
TEST_F(PullToRefresh, TriggeringKeepsTheInsetAndFinishingGivesItBack) {
    drag({-80}, true);
    EXPECT_EQ(table->contentInsetAnimationSeconds(), 0.2);
    EXPECT_EQ(table->contentOffset(), -60);

    screen.loading = false;
    // 01:50 plus 13 hours is 14:50 UTC, shown as 02:50:PM.
    screen.lastUpdated = kDecember17 + 3600 * 13;
    // Finishing must flush the settings again, so the count from before it is kept.
    const int flushes = settings.synchronizeCount();
    header->scrollViewDataSourceDidFinishedLoading(*table);
    EXPECT_EQ(header->state(), PullRefreshState::Normal);
    EXPECT_FALSE(screen.pullForRefresh);
    EXPECT_EQ(table->contentInsetTop(), 0);
    EXPECT_EQ(table->contentInsetAnimationSeconds(), 0.3);
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_FALSE(header->arrowImage().isHidden());
    EXPECT_EQ(header->lastUpdatedLabel().text(), "Last Updated: 12/17/2026 02:50:PM");
    EXPECT_EQ(settings.flushed().at(PullToRefreshHeaderView::kLastUpdatedKey),
              headless::MemorySettingsStore::Value("Last Updated: 12/17/2026 02:50:PM"));
    EXPECT_GT(settings.synchronizeCount(), flushes);
}

// The second drag continues the first, since neither releases, and each turn takes 0.18 s.
TEST_F(PullToRefresh, TheArrowTurnsWithAnAnimationBetweenNormalAndPulling) {
    drag({-70}, false);
    EXPECT_EQ(header->arrowRotationDegrees(), 180);
    EXPECT_EQ(header->arrowAnimationSeconds(), 0.18);
    drag({-30}, false);
    EXPECT_EQ(header->arrowRotationDegrees(), 0);
    EXPECT_EQ(header->arrowAnimationSeconds(), 0.18);
}

TEST_F(PullToRefresh, ALeftOverInsetGoesWhenTheUserDragsAgain) {
    // This 40-point leftover inset is dropped as the drag moves the content, which then follows
    // the finger to -10.
    table->setContentInsetTop(40);
    drag({-10}, false);
    EXPECT_EQ(table->contentInsetTop(), 0);
    EXPECT_EQ(table->contentOffset(), -10);
}

TEST_F(PullToRefresh, LastUpdatedTextShowsTheLocalTwelveHourClock) {
    struct Case {
        double time;
        const char* text;
    };
    // The cases include both twelve o'clock hours: 12:05 after noon shows PM, and 00:30 shows as
    // 12:30:AM.
    const Case cases[] = {
        {kDecember17, "Last Updated: 12/17/2026 01:50:AM"},
        {789048300, "Last Updated: 01/02/2026 12:05:PM"},
        {804817800, "Last Updated: 07/04/2026 12:30:AM"},
        {820454340, "Last Updated: 12/31/2026 11:59:PM"},
    };
    for (const Case& c : cases) {
        screen.lastUpdated = c.time;
        header->refreshLastUpdatedDate();
        EXPECT_EQ(header->lastUpdatedLabel().text(), c.text);
        // Every refresh stores the same text under kLastUpdatedKey among the flushed values.
        EXPECT_EQ(settings.flushed().at(PullToRefreshHeaderView::kLastUpdatedKey),
                  headless::MemorySettingsStore::Value(c.text));
    }
}

TEST_F(PullToRefresh, WithoutADelegateNothingIsWritten) {
    headless::MemorySettingsStore untouched;
    // The fixture's header has already written to `settings`, so a separate store shows only what
    // the lone header writes.
    environment.settings = &untouched;
    auto lone = std::make_shared<PullToRefreshHeaderView>(Rect{0, -400, 320, 400});
    lone->refreshLastUpdatedDate();
    EXPECT_TRUE(untouched.values().empty());
    EXPECT_EQ(untouched.synchronizeCount(), 0);
    EXPECT_EQ(lone->lastUpdatedLabel().text(), "");
    // Without a delegate, the status still shows the Normal text.
    EXPECT_EQ(lone->statusLabel().text(), "Pull down to refresh...");
}

}  // namespace
}  // namespace platform::ui
