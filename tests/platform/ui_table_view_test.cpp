/*
 * Checks the table view against a list source that counts the cells it makes. Only rows within the
 * table's height get cells, and cells that scroll out are queued and handed back through dequeue.
 * Reload asks for every visible cell again and drops the selection, while a table header view and
 * section headers and footers push rows down. A tap scrolls to a row, selects it and tells the
 * delegate, and a table built by a screen gets its rows only once its window shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

// Counting prepareForReuse calls lets totalReuses tell dequeued cells from new ones.
class CountingCell : public TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// One table's data: sections of row titles, with the heights and the selection handling.
class ListSource : public TableViewDataSource, public TableViewDelegate {
  public:
    int numberOfSectionsInTableView(TableView&) override {
        return static_cast<int>(sections.size());
    }
    int tableViewNumberOfRowsInSection(TableView&, int section) override {
        return static_cast<int>(sections[section].size());
    }
    // Dequeues first and makes a cell only when none comes back as a CountingCell. Each new cell
    // goes into `made`, so made.size() is the number ever created. The title is set on every call,
    // for reused cells as well as new ones.
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  IndexPath indexPath) override {
        auto cell = std::dynamic_pointer_cast<CountingCell>(
            table.dequeueReusableCellWithIdentifier("CellIdentifier"));
        if (!cell) {
            cell = std::make_shared<CountingCell>(TableViewCellStyle::Subtitle, "CellIdentifier");
            made.push_back(cell);
        }
        cell->textLabel().setText(sections[indexPath.section][indexPath.row]);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return rowHeight; }
    double tableViewHeightForHeaderInSection(TableView&, int) override { return headerHeight; }
    double tableViewHeightForFooterInSection(TableView&, int) override { return footerHeight; }
    // The selection and the cell's selected flag are captured during the callback, before
    // deselecting. A test can then see both the selection while the delegate is told and its
    // removal afterwards.
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        selectedWhenTold = table.indexPathForSelectedRow();
        const auto* cell = table.cellForRowAtIndexPath(indexPath);
        cellSelectedWhenTold = cell != nullptr && cell->isSelected();
        table.deselectRowAtIndexPath(indexPath, true);
    }

    std::vector<std::vector<std::string>> sections;
    double rowHeight = 44, headerHeight = 0, footerHeight = 0;
    std::vector<std::shared_ptr<CountingCell>> made;
    std::optional<IndexPath> selectedWhenTold;
    bool cellSelectedWhenTold = false;
};

std::vector<std::string> titles(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back("row " + std::to_string(i));
    return rows;
}

std::vector<int> visibleRows(const TableView& table) {
    std::vector<int> rows;
    for (const auto& [indexPath, cell] : table.visibleCells())
        rows.push_back(indexPath.row);
    return rows;
}

int totalReuses(const ListSource& source) {
    int reuses = 0;
    for (const auto& cell : source.made)
        reuses += cell->reuses;
    return reuses;
}

class TableViewTest : public ::testing::Test {
  protected:
    TableViewTest() {
        source.sections = {titles(100)};
        table->setDataSource(&source);
        table->setDelegate(&source);
    }

    ListSource source;
    // Five 44-point rows fit exactly.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 220});
};

// 100 rows × 44 = 4400 points of content, and row 3 sits at 3 × 44 = 132.
TEST_F(TableViewTest, MaterialisesOnlyTheVisibleRows) {
    table->reloadData();
    EXPECT_EQ(visibleRows(*table), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(source.made.size(), 5u);
    EXPECT_EQ(table->subviews().size(), 5u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel().text(), "row 3");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), (Rect{0, 132, 320, 44}));
    EXPECT_EQ(table->contentHeight(), 4400);
}

TEST_F(TableViewTest, ScrollingHandsCellsBackForReuse) {
    table->reloadData();
    // Offset 22 shows points 22 to 242, which reach into row 5 starting at 220, so six cells are
    // needed.
    table->setContentOffset(22);
    EXPECT_EQ(visibleRows(*table), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(source.made.size(), 6u);

    // Points 440 to 660 cover exactly rows 10 to 14. The six cells already made are queued and
    // five come back, so no cell is made and there are five reuses.
    table->setContentOffset(440);
    EXPECT_EQ(visibleRows(*table), (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(source.made.size(), 6u);
    EXPECT_EQ(totalReuses(source), 5);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 12})->textLabel().text(), "row 12");
    // Only the materialised cells hang in the table.
    for (const auto& [indexPath, cell] : table->visibleCells()) {
        EXPECT_EQ(cell->superview(), table.get());
    }
    EXPECT_EQ(table->subviews().size(), 5u);
}

TEST_F(TableViewTest, ReloadAsksForEveryVisibleCellAgain) {
    table->reloadData();
    table->selectRowAtIndexPath({0, 1});
    source.sections = {{"only", "two"}};
    // There are now two rows: the five cells are queued, two are dequeued, and the selection of
    // row 1 is not kept.
    table->reloadData();

    EXPECT_EQ(visibleRows(*table), (std::vector<int>{0, 1}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel().text(), "two");
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->subviews().size(), 2u);
    EXPECT_EQ(source.made.size(), 5u);
    EXPECT_EQ(totalReuses(source), 2);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    for (const auto& [indexPath, cell] : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
}

TEST_F(TableViewTest, TableWithoutHeightMaterialisesEveryRow) {
    // A zero height makes the table materialise every row of every section, 7 + 3 here.
    table->setFrame({0, 0, 320, 0});
    source.sections = {titles(7), titles(3)};
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 10u);
}

TEST_F(TableViewTest, RowsSitBelowTheHeaderViewAndSectionHeadersAndFooters) {
    struct Case {
        double headerView, sectionHeader, sectionFooter;
        double secondSectionFirstRowY, contentHeight;
    };
    // Two sections of two 50-point rows.
    const Case cases[] = {
        {0, 0, 0, 100, 200},
        {30, 0, 0, 130, 230},
        {0, 20, 10, 150, 260},
        {30, 20, 10, 180, 290},
    };
    // The second section's first row lies below the header view, the first section's header, its
    // two rows and its footer, and the second section's header: 30 + 20 + 100 + 10 + 20 = 180. The
    // content is 30 + 2 × (20 + 100 + 10) = 290.
    source.sections = {titles(2), titles(2)};
    source.rowHeight = 50;
    for (const auto& c : cases) {
        source.headerHeight = c.sectionHeader;
        source.footerHeight = c.sectionFooter;
        // Passing null when a case has no header view removes the one a previous case set.
        table->setTableHeaderView(
            c.headerView > 0 ? std::make_shared<View>(Rect{0, 0, 100, c.headerView}) : nullptr);
        table->reloadData();
        EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y, c.secondSectionFirstRowY)
            << c.headerView << "/" << c.sectionHeader << "/" << c.sectionFooter;
        EXPECT_EQ(table->contentHeight(), c.contentHeight);
    }
}

TEST_F(TableViewTest, TapScrollsTheRowIntoViewSelectsItThenTellsTheDelegate) {
    table->reloadData();
    table->userDidTapRow({0, 20});

    // The row's bottom, 21 × 44 = 924, is brought level with the table's bottom at 220, so the
    // offset is 704.
    EXPECT_EQ(table->contentOffset(), 21 * 44 - 220);
    EXPECT_EQ(source.selectedWhenTold, (IndexPath{0, 20}));
    EXPECT_TRUE(source.cellSelectedWhenTold);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 20})->isSelected());

    source.selectedWhenTold.reset();
    // Row 100 lies outside rows 0 to 99, and the delegate is not called.
    table->userDidTapRow({0, 100});
    EXPECT_FALSE(source.selectedWhenTold);
}

class TableScreen : public ViewController {
  public:
    explicit TableScreen(ListSource& source) : ViewController("TableScreen"), source_(source) {}
    std::string screenName() const override { return "TableScreen"; }
    void viewDidLoad() override {
        auto table = std::make_shared<TableView>(Rect{0, 0, 320, 220});
        // The test finds the table through this identifier.
        table->setIdentifier("devicesTBVw");
        table->setDataSource(&source_);
        table->setDelegate(&source_);
        view().addSubview(table);
    }

  private:
    ListSource& source_;
};

using TableScreenTest = UiTest;

TEST_F(TableScreenTest, TableLoadsWhenItsScreenFirstAppears) {
    ListSource source;
    source.sections = {titles(3)};
    Window window({0, 0, 320, 568});
    auto screen = std::make_shared<TableScreen>(source);
    window.setRootViewController(screen);
    // The view already holds the table here, yet it has no cells: loading waits until the window
    // is shown.
    auto* table = screen->view().find<TableView>("devicesTBVw");
    EXPECT_TRUE(table->visibleCells().empty());

    window.makeKeyAndVisible();
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

}  // namespace
}  // namespace platform::ui
