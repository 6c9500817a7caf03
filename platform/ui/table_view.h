#pragma once
// Table views with a data source, a delegate and cell reuse. Only the rows that fall
// inside the visible height are materialised as cells; the others wait in the reuse pool.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class SelectionStyle { None, Default };

class TableViewCell : public View {
  public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    const char* kind() const override { return "cell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    Label& textLabel() { return *textLabel_; }
    Label& detailTextLabel() { return *detailTextLabel_; }
    ImageView& imageView() { return *imageView_; }
    // Custom subviews go here.
    View& contentView() { return *contentView_; }
    // A label among the custom subviews, found again by its tag; nullptr when none.
    Label* labelWithTag(int tag) { return dynamic_cast<Label*>(contentView_->viewWithTag(tag)); }
    AccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(AccessoryType type);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // Called before the cell is handed out again by dequeueReusableCellWithIdentifier.
    virtual void prepareForReuse() {}

  private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    AccessoryType accessory_ = AccessoryType::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    bool selected_ = false;
};

class TableView;

class TableViewDataSource {
  public:
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                          IndexPath indexPath) = 0;

  protected:
    ~TableViewDataSource() = default;
};

class TableViewDelegate {
  public:
    virtual double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return 44; }
    virtual double tableViewHeightForHeaderInSection(TableView&, int) { return 0; }
    virtual double tableViewHeightForFooterInSection(TableView&, int) { return 0; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    // Every change of the content offset, whoever made it.
    virtual void scrollViewDidScroll(TableView&) {}
    virtual void scrollViewDidEndDragging(TableView&, bool /*willDecelerate*/) {}

  protected:
    ~TableViewDelegate() = default;
};

class TableView : public View {
  public:
    using View::View;
    const char* kind() const override { return "table"; }

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    // Asks the data source again for the row counts and the visible cells.
    void reloadData();
    // Loads the data if it was never loaded, as a table does when it is first shown.
    void layoutIfNeeded();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int numberOfSections() const { return static_cast<int>(rowCounts_.size()); }
    int numberOfRowsInSection(int section) const;
    std::vector<IndexPath> allIndexPaths() const;

    // The materialised cells, by index path, in row order. Cell frames are in content
    // coordinates: the visible part of the content starts at contentOffset().
    const std::map<IndexPath, std::shared_ptr<TableViewCell>>& visibleCells() const {
        return visible_;
    }
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath) const;
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;

    double contentOffset() const { return contentOffset_; }
    void setContentOffset(double offset);
    double contentHeight() const;
    void scrollToRowAtIndexPath(IndexPath indexPath);

    bool isDragging() const { return dragging_; }
    double contentInsetTop() const { return contentInsetTop_; }
    // Space kept above the first row; `animationSeconds` is how long the host takes to show
    // the change.
    void setContentInsetTop(double inset, double animationSeconds = 0);
    double contentInsetAnimationSeconds() const { return insetAnimationSeconds_; }

    // A user's drag: begins, moves the content to `offset` (negative = pulled down past the
    // top, allowed only while dragging), ends. At the end the content springs back within
    // its limits.
    void userDidBeginDragging();
    void userDidDragTo(double offset);
    void userDidEndDragging();

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(IndexPath indexPath);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);
    // The row last selected, kept when it is deselected (as a screen does with the row that
    // opened another) and across reloads: where a desktop's keys go on from.
    std::optional<IndexPath> lastSelectedRow() const { return lastSelected_; }

    // A user's tap on a row: it scrolls into view, is selected and the delegate is told.
    void userDidTapRow(IndexPath indexPath);

    // A view shown above the first row (the pull-to-refresh header, a form).
    void setTableHeaderView(std::shared_ptr<View> view);
    View* tableHeaderView() const { return header_.get(); }

  protected:
    // Rows take the new width, and the rows coming into view are made.
    void sizeDidChange(Size old) override;

  private:
    void computeRowRects();
    void layoutCells();
    // The largest offset: the last row at the bottom edge, or the top when the rows fit.
    double bottomLimit() const;
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    bool isValid(IndexPath indexPath) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::vector<int> rowCounts_;
    std::vector<std::pair<IndexPath, Rect>> rowRects_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::multimap<std::string, std::shared_ptr<TableViewCell>> reusePool_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> lastSelected_;
    double contentOffset_ = 0;
    double contentHeight_ = 0;
    double contentInsetTop_ = 0;
    double insetAnimationSeconds_ = 0;
    bool dragging_ = false;
    bool loaded_ = false;
    std::shared_ptr<View> header_;
};

}  // namespace platform::ui
