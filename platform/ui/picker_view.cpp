/*
 * Stores the selected row of each column and asks the data source and delegate for counts and
 * titles afresh on each titles() call.
 */
#include "platform/ui/picker_view.h"

namespace platform::ui {

std::vector<std::vector<std::string>> PickerView::titles() {
    std::vector<std::vector<std::string>> columns;
    // Without both a data source and a delegate there are no columns.
    if (dataSource_ == nullptr || delegate_ == nullptr)
        return columns;
    const int count = dataSource_->numberOfComponentsInPickerView(*this);
    for (int component = 0; component < count; ++component) {
        auto& column = columns.emplace_back();
        const int rows = dataSource_->pickerViewNumberOfRowsInComponent(*this, component);
        for (int row = 0; row < rows; ++row)
            column.push_back(delegate_->pickerViewTitleForRow(*this, row, component));
    }
    return columns;
}

int PickerView::selectedRowInComponent(int component) const {
    // A negative column, or one never selected, reads as row 0.
    return component >= 0 && component < static_cast<int>(selected_.size()) ? selected_[component]
                                                                            : 0;
}

void PickerView::selectRow(int row, int component) {
    if (component < 0)
        return;
    if (component >= static_cast<int>(selected_.size()))
        selected_.resize(component + 1, 0);
    if (selected_[component] != row) {
        selected_[component] = row;
        setNeedsDisplay();
    }
}

void PickerView::userDidSelectRow(int row, int component) {
    selectRow(row, component);
    // The delegate is told even when the row was already selected, though selectRow redraws only
    // on change.
    if (delegate_ != nullptr)
        delegate_->pickerViewDidSelectRow(*this, row, component);
}

}  // namespace platform::ui
