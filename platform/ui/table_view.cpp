/*
 * Lays out table rows and keeps cells only for the rows in view. reloadData asks the data source
 * for the row counts, computeRowRects stacks the table header, section header, row and footer
 * heights into content-coordinate rects, and layoutCells recycles cells that left the view and
 * asks the data source for newly visible ones, which it may take from the reuse pool. Offset
 * changes re-run layoutCells and report to the delegate, and a drag ends with the content
 * springing back within its limits.
 */
#include "platform/ui/table_view.h"

#include <algorithm>

namespace platform::ui {
namespace {

constexpr double kDefaultRowHeight = 44;
constexpr double kInset = 15;
constexpr double kAccessoryWidth = 33;

// Places the labels and the image of a cell the way its style arranges them.
void layoutCellContent(TableViewCell& cell) {
    const Rect bounds = cell.bounds();
    cell.contentView().setFrame(bounds);
    const double h = bounds.height;
    double x = kInset;
    // A square image as tall as the row less 4 points above and below: a 44-point row gets a
    // 36-point image at x 15, and the text starts at 66.
    if (cell.imageView().hasImage()) {
        const double side = std::max(0.0, h - 8);
        cell.imageView().setFrame({x, 4, side, side});
        x += side + kInset;
    }
    const double accessory = cell.accessoryType() == AccessoryType::None ? 0 : kAccessoryWidth;
    // The text width is what remains after both insets and any accessory: a 320-wide row with no
    // image and an accessory gives 320 - 15 - 15 - 33 = 257; it is never negative.
    const double w = std::max(0.0, bounds.width - x - kInset - accessory);
    switch (cell.style()) {
        case TableViewCellStyle::Default:
            cell.textLabel().setFrame({x, 0, w, h});
            break;
        case TableViewCellStyle::Subtitle:
            // Without a subtitle the title sits in the middle of the row.
            if (cell.detailTextLabel().text().empty()) {
                cell.textLabel().setFrame({x, 0, w, h});
                cell.detailTextLabel().setFrame({x, h, w, 0});
                break;
            }
            // The title takes the top 55% and the subtitle the rest: 24.2 and 19.8 points in a
            // 44-point row.
            cell.textLabel().setFrame({x, 0, w, h * 0.55});
            cell.detailTextLabel().setFrame({x, h * 0.55, w, h * 0.45});
            break;
        case TableViewCellStyle::Value1:
            // Value1 splits the width in halves, Value2 below in 30% and 70%.
            cell.textLabel().setFrame({x, 0, w / 2, h});
            cell.detailTextLabel().setFrame({x + w / 2, 0, w / 2, h});
            break;
        case TableViewCellStyle::Value2:
            cell.textLabel().setFrame({x, 0, w * 0.3, h});
            cell.detailTextLabel().setFrame({x + w * 0.3, 0, w * 0.7, h});
            break;
    }
}

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>()),
      textLabel_(std::make_shared<Label>()),
      detailTextLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
    switch (style_) {
        case TableViewCellStyle::Default:
            detailTextLabel_->setHidden(true);
            break;
        case TableViewCellStyle::Subtitle:
            detailTextLabel_->setFontSize(12);
            break;
        case TableViewCellStyle::Value1:
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            detailTextLabel_->setTextColor(Color::gray());
            break;
        case TableViewCellStyle::Value2:
            textLabel_->setTextAlignment(TextAlignment::Right);
            textLabel_->setFontSize(12);
            break;
    }
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    contentView_->addSubview(detailTextLabel_);
    addSubview(contentView_);
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    assignChanged(accessory_, type);
}
void TableViewCell::setSelectionStyle(SelectionStyle style) {
    assignChanged(selectionStyle_, style);
}
void TableViewCell::setSelected(bool selected) {
    assignChanged(selected_, selected);
}

void TableView::reloadData() {
    loaded_ = true;
    // Counts are rebuilt from scratch; a negative count from the data source is taken as 0, and
    // without a data source the table has no sections.
    rowCounts_.clear();
    if (dataSource_ != nullptr) {
        const int sections = dataSource_->numberOfSectionsInTableView(*this);
        for (int section = 0; section < sections; ++section) {
            rowCounts_.push_back(
                std::max(0, dataSource_->tableViewNumberOfRowsInSection(*this, section)));
        }
    }
    // The selection is dropped because its row may no longer exist; lastSelected_ is kept.
    selected_.reset();
    // Every cell is asked for again: the rows may now hold other data.
    auto cells = std::move(visible_);
    // A moved-from map is valid but unspecified, so it is cleared before cells go back into it.
    visible_.clear();
    for (const auto& [indexPath, cell] : cells)
        recycle(cell);
    // Rects come before cells because layoutCells reads rowRects_ to pick the rows in view.
    computeRowRects();
    layoutCells();
    setNeedsDisplay();
}

void TableView::sizeDidChange(Size) {
    // Before the first load there are no rows to place; layoutIfNeeded or reloadData does the
    // first layout.
    if (!loaded_)
        return;
    computeRowRects();
    layoutCells();
}

void TableView::layoutIfNeeded() {
    if (!loaded_)
        reloadData();
}

void TableView::computeRowRects() {
    rowRects_.clear();
    const double width = frame().width;
    // Rows start below the table header: a 60-point header and one section of three rows with no
    // delegate give rows at y 60, 104 and 148 and a content height of 192.
    double y = header_ ? header_->frame().height : 0;
    for (int section = 0; section < numberOfSections(); ++section) {
        if (delegate_ != nullptr)
            y += delegate_->tableViewHeightForHeaderInSection(*this, section);
        for (int row = 0; row < rowCounts_[section]; ++row) {
            const IndexPath indexPath{section, row};
            const double height =
                delegate_ != nullptr ? delegate_->tableViewHeightForRowAtIndexPath(*this, indexPath)
                                     : kDefaultRowHeight;
            // Entries go in section-then-row order, which is the IndexPath ordering, so rowRects_
            // stays sorted for the binary search in rectForRowAtIndexPath.
            rowRects_.emplace_back(indexPath, Rect{0, y, width, height});
            y += height;
        }
        if (delegate_ != nullptr)
            y += delegate_->tableViewHeightForFooterInSection(*this, section);
    }
    contentHeight_ = y;
}

void TableView::layoutCells() {
    const double top = contentOffset_;
    const double bottom = top + frame().height;
    // A table with no height yet counts every row as in view, so a cell is made for each row.
    const bool showsAll = frame().height <= 0;
    auto inView = [&](const Rect& rect) {
        // A row is in view when it overlaps [top, bottom); a row that ends exactly at top or
        // starts exactly at bottom is not.
        return showsAll || (rect.y < bottom && rect.y + rect.height > top);
    };

    // Hand back the cells that scrolled out first, so the data source can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const Rect rect = rectForRowAtIndexPath(it->first);
        // Cells whose index path no longer exists are recycled as well; rectForRowAtIndexPath
        // gives them an empty rect.
        if (isValid(it->first) && inView(rect)) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    if (dataSource_ == nullptr)
        return;
    for (const auto& [indexPath, rect] : rowRects_) {
        if (!inView(rect))
            continue;
        // operator[] inserts an empty slot for a new row, which is filled from the data source or
        // erased again when it returns nullptr.
        auto& cell = visible_[indexPath];
        if (!cell)
            cell = dataSource_->tableViewCellForRowAtIndexPath(*this, indexPath);
        if (!cell) {
            visible_.erase(indexPath);
            continue;
        }
        cell->setFrame(rect);
        layoutCellContent(*cell);
        // Selection is reapplied on each layout because recycling deselected any cell that came
        // back from the pool.
        cell->setSelected(selected_ == indexPath);
        if (cell->superview() != this)
            addSubview(cell);
    }
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    // Recycled cells leave the table and lose their selection before they wait in the pool, which
    // holds several cells per identifier.
    cell->removeFromSuperview();
    cell->setSelected(false);
    // A cell without a reuse identifier can never be asked for again.
    if (!cell->reuseIdentifier().empty())
        reusePool_.emplace(cell->reuseIdentifier(), cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    if (it == reusePool_.end())
        return nullptr;
    // The cell is moved out before its entry is erased; prepareForReuse runs only on pooled cells,
    // not on cells the data source makes anew.
    auto cell = std::move(it->second);
    reusePool_.erase(it);
    cell->prepareForReuse();
    return cell;
}

int TableView::numberOfRowsInSection(int section) const {
    // Out-of-range sections count as empty, so isValid rejects them without indexing rowCounts_.
    return section >= 0 && section < numberOfSections() ? rowCounts_[section] : 0;
}

bool TableView::isValid(IndexPath indexPath) const {
    return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

std::vector<IndexPath> TableView::allIndexPaths() const {
    std::vector<IndexPath> paths;
    paths.reserve(rowRects_.size());
    for (const auto& [indexPath, rect] : rowRects_)
        paths.push_back(indexPath);
    return paths;
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second.get();
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    // Binary search over the sorted rowRects_; an index path with no row gives an empty Rect.
    auto it = std::lower_bound(rowRects_.begin(), rowRects_.end(), indexPath,
                               [](const auto& entry, IndexPath key) { return entry.first < key; });
    return it != rowRects_.end() && it->first == indexPath ? it->second : Rect{};
}

void TableView::setContentOffset(double offset) {
    // An unchanged offset returns early, so the delegate hears only real changes.
    if (offset == contentOffset_)
        return;
    contentOffset_ = offset;
    setNeedsDisplay();
    // Cells are laid out before the delegate runs, so the delegate already sees the cells for the
    // new offset.
    layoutCells();
    if (delegate_ != nullptr)
        delegate_->scrollViewDidScroll(*this);
}

void TableView::setContentInsetTop(double inset, double animationSeconds) {
    if (inset == contentInsetTop_)
        return;
    // With the content held at -60 and no drag, dropping the inset to 0 moves the offset to 0,
    // which also calls the delegate's scrollViewDidScroll.
    contentInsetTop_ = inset;
    insetAnimationSeconds_ = animationSeconds;
    setNeedsDisplay();
    // A drag holds the content where the finger is; otherwise it follows a shrinking inset.
    if (!dragging_ && contentOffset_ < -contentInsetTop_)
        setContentOffset(-contentInsetTop_);
}

double TableView::bottomLimit() const {
    // Ten 44-point rows in a 300-point frame give 440 - 300 = 140; rows that fit give -inset, the
    // top.
    return std::max(-contentInsetTop_, contentHeight_ - frame().height);
}

void TableView::userDidBeginDragging() {
    dragging_ = true;
}

void TableView::userDidDragTo(double offset) {
    // Moves outside a begun drag are ignored.
    if (dragging_)
        setContentOffset(offset);
}

void TableView::userDidEndDragging() {
    if (!dragging_)
        return;
    // Cleared before the delegate runs, so an inset it sets can move the content: released at -70
    // while the delegate opens a 60 inset, the content stops at -60.
    dragging_ = false;
    if (delegate_ != nullptr)
        delegate_->scrollViewDidEndDragging(*this, false);
    // Read after the delegate: ending the drag may have changed the inset.
    if (contentOffset_ < -contentInsetTop_)
        setContentOffset(-contentInsetTop_);
    else if (contentOffset_ > bottomLimit())
        setContentOffset(bottomLimit());
}

double TableView::contentHeight() const {
    return contentHeight_;
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath) {
    // There is nothing to scroll for an invalid row or a table with no height.
    if (!isValid(indexPath) || frame().height <= 0)
        return;
    // The least scroll that brings the whole row into view.
    const Rect rect = rectForRowAtIndexPath(indexPath);
    // A row above the view aligns to the top edge, one below to the bottom edge: a row at 400..444
    // in a 300-point view at offset 0 scrolls to 144.
    if (rect.y < contentOffset_) {
        setContentOffset(rect.y);
    } else if (rect.y + rect.height > contentOffset_ + frame().height) {
        setContentOffset(rect.y + rect.height - frame().height);
    }
}

void TableView::selectRowAtIndexPath(IndexPath indexPath) {
    if (!isValid(indexPath) || selected_ == indexPath)
        return;
    // The old cell is cleared only if it is still materialised; an off-screen row gets its state
    // on its next layout.
    if (selected_) {
        if (auto* old = cellForRowAtIndexPath(*selected_))
            old->setSelected(false);
    }
    selected_ = indexPath;
    lastSelected_ = indexPath;
    if (auto* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
    setNeedsDisplay();
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool /*animated*/) {
    // Deselecting any row but the selected one does nothing.
    if (selected_ != indexPath)
        return;
    selected_.reset();
    if (auto* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false);
    setNeedsDisplay();
}

void TableView::userDidTapRow(IndexPath indexPath) {
    if (!isValid(indexPath))
        return;
    // Scrolling first makes sure the row's cell exists when selectRowAtIndexPath marks it.
    scrollToRowAtIndexPath(indexPath);
    selectRowAtIndexPath(indexPath);
    if (delegate_ != nullptr)
        delegate_->tableViewDidSelectRowAtIndexPath(*this, indexPath);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // Setting the same header again does nothing; otherwise the old header leaves the table and
    // the new one is placed at the top-left, as wide as the table, as the first subview.
    if (header_ == view)
        return;
    if (header_)
        header_->removeFromSuperview();
    header_ = std::move(view);
    if (header_) {
        Rect frame = header_->frame();
        frame.x = frame.y = 0;
        frame.width = this->frame().width;
        header_->setFrame(frame);
        insertSubviewAt(header_, 0);
    }
    // Rows shift by the header's height, so rects and cells are recomputed.
    computeRowRects();
    layoutCells();
    setNeedsDisplay();
}

}  // namespace platform::ui
