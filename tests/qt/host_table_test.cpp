// Tables in the host: rows where the model puts them, taps and keys to the delegate,
// scrolling that makes the model bring in the rows coming into view.

#include <QWheelEvent>

#include "platform/ui/table_view.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 30; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  IndexPath path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
        cell->textLabel().setText("Device " + std::to_string(path.row));
        cell->detailTextLabel().setText("online");
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) override {
        selected.push_back(path.row);
    }
    std::vector<int> selected;
};

class Tables : public HostTest {
  protected:
    Tables() {
        openWindow();
        top->setExtendsUnderTopBar(false);
        table = addTo<TableView>(screen(), {0, 0, 320, 568});
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->reloadData();
        host.syncNow();
    }
    QPoint windowPointOfRow(int row) {
        QWidget* cell = widgetOf(*table->cellForRowAtIndexPath({0, row}));
        return cell->mapTo(&host, cell->rect().center());
    }
    void turnWheel(int notches) {
        QWidget* widget = widgetOf(*table);
        const QPoint at = widget->rect().center();
        QWheelEvent wheel(at, widget->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
        host.syncNow();
    }

    Rows rows;
    std::shared_ptr<TableView> table;
};

TEST_F(Tables, RowsSitWhereTheModelPutsThemBelowTheBar) {
    // The screen starts under the 44-point bar; row 2 starts 100 points down the table.
    QWidget* cell = widgetOf(*table->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(QRect(cell->mapTo(&host, QPoint(0, 0)), cell->size()), QRect(0, 44 + 100, 320, 50));
}

TEST_F(Tables, ATapOnARowReachesTheDelegateAndSelectsIt) {
    tapAt(windowPointOfRow(3));
    EXPECT_EQ(rows.selected, std::vector<int>{3});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
}

TEST_F(Tables, ATapOnTheTextOfARowCountsAsATapOnTheRow) {
    tap(table->cellForRowAtIndexPath({0, 1})->textLabel());
    EXPECT_EQ(rows.selected, std::vector<int>{1});
}

// The keys walk the rows: Down and Up move the selection (the first press takes the first
// row), the list following it out of view; Return opens the selected row.
TEST_F(Tables, UpDownAndReturnMoveThroughAndOpenTheRows) {
    QWidget* list = widgetOf(*table);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);  // nothing selected: nothing opens
    EXPECT_TRUE(rows.selected.empty());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(rows.selected, std::vector<int>{1});

    for (int press = 0; press < 40; ++press)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 29}));
    EXPECT_NE(table->cellForRowAtIndexPath({0, 29}), nullptr);
    EXPECT_GT(table->contentOffset(), 0);
}

TEST_F(Tables, TheWheelScrollsTheModelWithinTheRowsThatCanBeSeen) {
    turnWheel(-2);
    EXPECT_GT(table->contentOffset(), 0);
    ASSERT_NE(table->cellForRowAtIndexPath({0, 12}), nullptr);
    EXPECT_NE(widgetOf(*table->cellForRowAtIndexPath({0, 12})), nullptr);

    // At most to the last row: the part of the table below the window's edge does not count.
    turnWheel(-100);
    EXPECT_EQ(table->contentOffset(), 30 * 50 - (568 - 44));
    tapAt(QPoint(160, 568 - 10));
    EXPECT_EQ(rows.selected, std::vector<int>{29});

    turnWheel(100);
    EXPECT_EQ(table->contentOffset(), 0);
}

TEST_F(Tables, DraggingScrollsAndDoesNotSelect) {
    const QPoint start = windowPointOfRow(6);
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, start);
    QTest::mouseMove(host.windowHandle(), start - QPoint(0, 40));
    QTest::mouseMove(host.windowHandle(), start - QPoint(0, 120));
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, start - QPoint(0, 120));
    QCoreApplication::processEvents();
    EXPECT_EQ(table->contentOffset(), 120);
    EXPECT_TRUE(rows.selected.empty());
}

}  // namespace
}  // namespace host_testing
