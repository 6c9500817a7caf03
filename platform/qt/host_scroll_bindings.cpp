// Bindings of the scrolling views: tables, their rows, and plain scroll views.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/qt/accessibility.h"
#include "platform/qt/host_bindings.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/cell_widget.h"
#include "platform/qt/widgets/scroll_widget.h"

namespace platform::qt {
namespace {

class TableBinding : public BindingOf<ScrollWidget> {
  public:
    TableBinding(ui::TableView& table, HostContext& context) {
        accessibility::markAsList(view());
        auto node = table.weak_from_this();
        // A scroll sets the offset directly; drags instead go through the model's drag calls.
        view().onScroll = [node, &context](qreal offset) {
            if (auto table = lockNode<ui::TableView>(node))
                table->setContentOffset(offset);
            context.requestSync();
        };
        // A user's drag on the table: the model decides where the content ends up.
        view().onDragBegin = [node, &context] {
            if (auto table = lockNode<ui::TableView>(node))
                table->userDidBeginDragging();
            context.requestSync();
        };
        view().onDragTo = [node, &context](qreal offset) {
            if (auto table = lockNode<ui::TableView>(node))
                table->userDidDragTo(offset);
            context.requestSync();
        };
        view().onDragEnd = [node, &context] {
            if (auto table = lockNode<ui::TableView>(node))
                table->userDidEndDragging();
            context.requestSync();
        };
        // A tap outside every row changes nothing in the model but still requests a sync.
        view().onTap = [node, &context](QPointF point) {
            if (auto table = lockNode<ui::TableView>(node)) {
                if (auto row = rowAt(*table, point))
                    table->userDidTapRow(*row);
            }
            context.requestSync();
        };
        // Up and Down move the selection through the rows, Return opens the selected one. A
        // screen deselects the row it opened; the keys go on from that row when the user comes
        // back, as a desktop list keeps its current row.
        view().setOnKey([node, &context](int key) {
            // Returning false when the table has died leaves the key unhandled.
            auto table = lockNode<ui::TableView>(node);
            if (!table)
                return false;
            const bool used = pressKey(*table, key);
            context.requestSync();
            return used;
        });
    }

    QWidget* childHost() const override { return view().content(); }
    QPoint childOrigin() const override { return view().contentOrigin(); }

    void apply(ui::View& node) override {
        auto& table = static_cast<ui::TableView&>(node);
        applyBackground(view(), table);
        view().setContent(table.contentOffset(), table.contentHeight(), table.contentInsetTop());
    }

  private:
    // Return or Enter opens only a row that is selected now. Up and Down start from the selected
    // row, else the last selected one; with neither, or with that row gone, the first row is
    // chosen. With rows A, B, C and current C, Down stays on C and Up goes to B. The key counts as
    // used even at an edge.
    static bool pressKey(ui::TableView& table, int key) {
        const std::vector<ui::IndexPath> rows = table.allIndexPaths();
        const auto selected = table.indexPathForSelectedRow();
        const auto current = selected ? selected : table.lastSelectedRow();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!selected)
                return false;
            table.userDidTapRow(*selected);
            return true;
        }
        if ((key != Qt::Key_Down && key != Qt::Key_Up) || rows.empty())
            return false;
        auto at = current ? std::find(rows.begin(), rows.end(), *current) : rows.end();
        if (at == rows.end())
            at = rows.begin();
        else if (key == Qt::Key_Down && at + 1 != rows.end())
            ++at;
        else if (key == Qt::Key_Up && at != rows.begin())
            --at;
        table.selectRowAtIndexPath(*at);
        table.scrollToRowAtIndexPath(*at);
        return true;
    }

    // A linear scan by y only. The range is half-open, so a point on a shared border belongs to
    // the lower row.
    static std::optional<ui::IndexPath> rowAt(const ui::TableView& table, QPointF point) {
        for (const auto& path : table.allIndexPaths()) {
            const ui::Rect rect = table.rectForRowAtIndexPath(path);
            if (point.y() >= rect.y && point.y() < rect.y + rect.height)
                return path;
        }
        return std::nullopt;
    }
};

class CellBinding : public BindingOf<CellWidget> {
  public:
    void apply(ui::View& node) override {
        auto& cell = static_cast<ui::TableViewCell&>(node);
        // Rows are white unless their screen colours them.
        const ui::Color background = cell.backgroundColor();
        // Any model colour with alpha 0 counts as unset and gives the white cell background.
        view().setBackground(background.alpha == 0 ? style::kCellBackground
                                                   : style::toQColor(background));
        view().setAccessory(cell.accessoryType());
        view().setSelected(cell.isSelected());
        // Rows highlight on press unless their selection style is None.
        view().setHighlightable(cell.selectionStyle() != ui::SelectionStyle::None);
        // The separator starts under the text, as the row's style placed it.
        view().setSeparatorInset(cell.textLabel().frame().x);
    }
};

class ScrollViewBinding : public BindingOf<ScrollWidget> {
  public:
    ScrollViewBinding(ui::ScrollView& scrollView, HostContext& context) {
        auto node = scrollView.weak_from_this();
        view().onScroll = [node, &context](qreal offset) {
            // Only the vertical offset comes from the widget; the horizontal one is kept.
            if (auto scrollView = lockNode<ui::ScrollView>(node))
                scrollView->setContentOffset({scrollView->contentOffset().x, offset});
            context.requestSync();
        };
        // Widgets that take touches keep them: what reaches the scroll widget is background.
        view().onTap = [node, &context](QPointF) {
            if (auto scrollView = lockNode<ui::ScrollView>(node))
                scrollView->userDidTapBackground();
            context.requestSync();
        };
    }

    QWidget* childHost() const override { return view().content(); }
    QPoint childOrigin() const override { return view().contentOrigin(); }

    void apply(ui::View& node) override {
        auto& scrollView = static_cast<ui::ScrollView&>(node);
        applyBackground(view(), scrollView);
        // Only the vertical offset and content height are passed; unlike tables, no top inset.
        view().setContent(scrollView.contentOffset().y, scrollView.contentSize().height);
    }
};

}  // namespace

std::unique_ptr<Binding> bindScrollView(ui::ScrollView& scrollView, HostContext& context) {
    return std::make_unique<ScrollViewBinding>(scrollView, context);
}
std::unique_ptr<Binding> bindTable(ui::TableView& table, HostContext& context) {
    return std::make_unique<TableBinding>(table, context);
}
std::unique_ptr<Binding> bindCell(ui::TableViewCell&) {
    return std::make_unique<CellBinding>();
}

}  // namespace platform::qt
