// A table's pull-to-refresh header in the host: a drag past the top reaches the model as a
// user's drag and pulls the content down over the header; the inset the model keeps while
// loading keeps the header in view.

#include <QWheelEvent>

#include "platform/qt/widgets/refresh_header_widget.h"
#include "platform/ui/pull_to_refresh_header_view.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

using platform::qt::RefreshHeaderWidget;

// Thirty 50-point rows whose table forwards its events to the header, as a screen does.
class RefreshingRows : public TableViewDataSource,
                       public TableViewDelegate,
                       public PullToRefreshHeaderDelegate {
  public:
    // Thirty rows of 50 points each make 1500 points of content under the header.
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 30; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  IndexPath path) override {
        // Reuses a "row" cell the table has queued when there is one, and makes a new one only
        // otherwise.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        cell->textLabel().setText("Clip " + std::to_string(path.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return 50; }
    void scrollViewDidScroll(TableView& table) override {
        (table.isDragging() ? draggedTo : settledAt).push_back(table.contentOffset());
        // Passing every scroll on lets the header change its arrow and text as the pull crosses
        // its threshold.
        header->scrollViewDidScroll(table);
    }
    void scrollViewDidEndDragging(TableView& table, bool) override {
        ended = true;
        // pullForRefresh is the flag handed to the header through setPullFlag, so the header hears
        // the end of a drag only while that flag is set.
        if (pullForRefresh)
            header->scrollViewDidEndDragging(table);
    }
    void pullToRefreshDidTrigger(PullToRefreshHeaderView&) override { ++triggers; }
    // Loading begins with the first trigger and is never reset here; the tests end it by calling
    // the header's finished-loading method.
    bool pullToRefreshIsLoading(PullToRefreshHeaderView&) override { return triggers > 0; }
    double pullToRefreshLastUpdated(PullToRefreshHeaderView&) override { return 0; }

    std::shared_ptr<PullToRefreshHeaderView> header =
        std::make_shared<PullToRefreshHeaderView>(Rect{0, -568, 320, 568});
    bool pullForRefresh = false;
    bool ended = false;
    int triggers = 0;
    std::vector<double> draggedTo, settledAt;
};

class RefreshHeaders : public HostTest {
  protected:
    RefreshHeaders() {
        openWindow();
        // The screen starts below the 44-point bar, which is why every expected header rectangle
        // starts at y 44.
        top->setExtendsUnderTopBar(false);
        table = addTo<TableView>(screen(), {0, 0, 320, 568});
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        // The header is added as a subview of the table so it scrolls with the content.
        table->addSubview(rows.header);
        rows.header->setDelegate(&rows);
        rows.header->setPullFlag(&rows.pullForRefresh);
        // Data source, delegate and header are all wired before reloadData, and syncNow pushes the
        // model's state out to the widgets.
        table->reloadData();
        host.syncNow();
    }
    RefreshHeaderWidget& headerWidget() {
        return *dynamic_cast<RefreshHeaderWidget*>(widgetOf(*rows.header));
    }
    // The rows of the window the header shows in.
    QRect shownHeader() {
        RefreshHeaderWidget& widget = headerWidget();
        // The header's rectangle in window coordinates, clipped to the part Qt reports as visible;
        // empty while the header is scrolled out of view.
        return QRect(widget.mapTo(&host, QPoint(0, 0)), widget.size()) &
               QRect(widget.mapTo(&host, widget.visibleRegion().boundingRect().topLeft()),
                     widget.visibleRegion().boundingRect().size());
    }
    // Presses at the middle of the table and moves the pointer down by each of `moves`.
    QPoint pressAndMoveDown(std::initializer_list<int> moves) {
        const QPoint start(160, 200);
        QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, start);
        QPoint at = start;
        for (int move : moves) {
            // Each move is measured from the press point, not from the last move: {40, 120, 200}
            // ends 200 points below the start.
            at = start + QPoint(0, move);
            QTest::mouseMove(host.windowHandle(), at);
        }
        // Events are delivered and the host synced before the caller checks the model or the
        // widgets.
        QCoreApplication::processEvents();
        host.syncNow();
        return at;
    }

    RefreshingRows rows;
    std::shared_ptr<TableView> table;
};

TEST_F(RefreshHeaders, APullReachesTheModelAndShowsTheHeaderAboveTheRows) {
    EXPECT_TRUE(shownHeader().isEmpty());

    const QPoint at = pressAndMoveDown({40, 120, 200});
    EXPECT_TRUE(table->isDragging());
    // Half the pointer's move: the content resists the pull.
    EXPECT_EQ(table->contentOffset(), -100);
    ASSERT_FALSE(rows.draggedTo.empty());
    for (double offset : rows.draggedTo)
        EXPECT_LT(offset, 0);
    EXPECT_EQ(headerWidget().look().status.text, "Release to refresh...");
    EXPECT_EQ(headerWidget().arrowDegrees(), 180);
    // The header fills the gap between the bar and the first row.
    EXPECT_EQ(shownHeader(), QRect(0, 44, 320, 100));

    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    host.syncNow();
    EXPECT_TRUE(rows.ended);
    EXPECT_FALSE(table->isDragging());
    EXPECT_EQ(rows.triggers, 1);
    // On release the content settles once, at the 60-point loading inset, and not at 0.
    EXPECT_EQ(rows.settledAt, std::vector<double>{-60});
    EXPECT_EQ(headerWidget().look().status.text, "Loading...");
    EXPECT_TRUE(headerWidget().look().spinning);
    EXPECT_FALSE(headerWidget().look().arrowShown);
    EXPECT_EQ(shownHeader(), QRect(0, 44, 320, 60));

    rows.header->scrollViewDataSourceDidFinishedLoading(*table);
    host.syncNow();
    EXPECT_TRUE(shownHeader().isEmpty());
    EXPECT_EQ(headerWidget().look().status.text, "Pull down to refresh...");
}

TEST_F(RefreshHeaders, TheWheelStopsAtTheTopAndAtTheInset) {
    QWidget* widget = widgetOf(*table);
    auto turn = [&](int notches) {
        const QPoint at = widget->rect().center();
        // 120 units is one wheel notch, and a positive y turns the wheel toward the top of the
        // content.
        QWheelEvent wheel(at, widget->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
        host.syncNow();
    };
    turn(3);
    // Turned at the top with no inset, the wheel neither goes past 0 nor counts as a drag.
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_FALSE(table->isDragging());

    table->setContentInsetTop(60);
    host.syncNow();
    turn(3);
    // With a 60-point top inset the wheel may go up to -60, which leaves the 60 points of header
    // in view.
    EXPECT_EQ(table->contentOffset(), -60);
    EXPECT_EQ(shownHeader(), QRect(0, 44, 320, 60));
}

}  // namespace
}  // namespace host_testing
