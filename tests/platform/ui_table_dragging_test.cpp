// A user's drag on a table: the delegate hears every scroll and the end of the drag, then
// the content springs back within the inset and the last row.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"

namespace platform::ui {
namespace {

// Twenty 44-point rows in a 400-point table: the last row reaches the bottom at 480.
class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath) override {
        return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    }
    // Each scroll is logged with its whole-point offset and whether a finger is still down, so the
    // order of notifications can be compared as strings.
    void scrollViewDidScroll(TableView& table) override {
        events.push_back("scroll " + number(table.contentOffset()) +
                         (table.isDragging() ? " dragging" : ""));
    }
    // In every spring case the end arrives with isDragging already false and willDecelerate false.
    void scrollViewDidEndDragging(TableView& table, bool willDecelerate) override {
        events.push_back(std::string("end") + (willDecelerate ? " decelerating" : "") +
                         (table.isDragging() ? " dragging" : ""));
    }
    static std::string number(double value) { return std::to_string(static_cast<int>(value)); }

    std::vector<std::string> events;
};

class TableDragging : public ::testing::Test {
  protected:
    TableDragging() {
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->reloadData();
    }
    // Leaves the finger down; callers release it with userDidEndDragging.
    void drag(std::initializer_list<double> offsets) {
        table->userDidBeginDragging();
        for (double offset : offsets)
            table->userDidDragTo(offset);
    }

    Rows rows;
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
};

struct SpringCase {
    const char* name;
    double inset;
    double dragTo;
    double restsAt;
    std::vector<std::string> onRelease;
};

class SpringBack : public TableDragging, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(SpringBack, EndOfDragTellsTheDelegateThenReturnsWithinTheLimits) {
    table->setContentInsetTop(GetParam().inset);
    drag({GetParam().dragTo});
    EXPECT_TRUE(table->isDragging());
    EXPECT_EQ(rows.events.back(), "scroll " + Rows::number(GetParam().dragTo) + " dragging");
    rows.events.clear();

    table->userDidEndDragging();
    EXPECT_FALSE(table->isDragging());
    EXPECT_EQ(rows.events, GetParam().onRelease);
    EXPECT_EQ(table->contentOffset(), GetParam().restsAt);
}

// The limits are -inset at the top and 480 at the bottom. Inside them the content stays put and
// only "end" is heard. Outside them, "end" comes first, then one scroll to the nearer limit: -80
// with a 60-point inset rests at -60.
INSTANTIATE_TEST_SUITE_P(
    Drags, SpringBack,
    ::testing::Values(SpringCase{"PastTheTop", 0, -30, 0, {"end", "scroll 0"}},
                      SpringCase{"PastTheInset", 60, -80, -60, {"end", "scroll -60"}},
                      SpringCase{"WithinTheInset", 60, -40, -40, {"end"}},
                      SpringCase{"WithinTheRows", 0, 100, 100, {"end"}},
                      SpringCase{"PastTheLastRow", 0, 500, 480, {"end", "scroll 480"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drag steps without a begun drag move nothing and notify no one, while setting the offset
// directly does notify, without "dragging".
TEST_F(TableDragging, OnlyADragMovesByDragSteps) {
    table->userDidDragTo(-50);
    table->userDidEndDragging();
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_TRUE(rows.events.empty());

    table->setContentOffset(30);
    EXPECT_EQ(rows.events, std::vector<std::string>{"scroll 30"});
}

TEST_F(TableDragging, AShrinkingInsetPullsTheContentUpUnlessAFingerHoldsIt) {
    table->setContentInsetTop(60);
    drag({-60});
    table->userDidEndDragging();
    rows.events.clear();

    // The content rests at -60 inside the 60-point inset, and this drag takes it on to -70.
    drag({-70});
    // While the finger is down, removing the inset leaves the offset where the finger holds it.
    table->setContentInsetTop(0);
    EXPECT_EQ(table->contentOffset(), -70);
    table->userDidEndDragging();
    EXPECT_EQ(table->contentOffset(), 0);

    table->setContentInsetTop(60);
    drag({-60});
    table->userDidEndDragging();
    rows.events.clear();
    // With no finger down, removing the inset moves the content from -60 to 0 at once and reports
    // one scroll, while 0.3 s is kept as the animation time.
    table->setContentInsetTop(0, 0.3);
    EXPECT_EQ(table->contentInsetTop(), 0);
    EXPECT_EQ(table->contentInsetAnimationSeconds(), 0.3);
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_EQ(rows.events, std::vector<std::string>{"scroll 0"});
}

TEST_F(TableDragging, PulledDownTheFirstRowsShowBelowTheGap) {
    drag({-100});
    std::vector<int> visible;
    for (const auto& [indexPath, cell] : table->visibleCells())
        visible.push_back(indexPath.row);
    // 300 points of rows show under the 100-point gap.
    EXPECT_EQ(visible, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Row frames stay in content coordinates: 6 × 44 = 264, whatever the offset.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 6})->frame().y, 264);
}

}  // namespace
}  // namespace platform::ui
