#pragma once
// A picker of rows in one or more columns, with a data source and a delegate.

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

class PickerView;

class PickerViewDataSource {
  public:
    virtual int numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView& pickerView, int component) = 0;

  protected:
    ~PickerViewDataSource() = default;
};

class PickerViewDelegate {
  public:
    virtual std::string pickerViewTitleForRow(PickerView& pickerView, int row, int component) = 0;
    virtual void pickerViewDidSelectRow(PickerView&, int /*row*/, int /*component*/) {}

  protected:
    ~PickerViewDelegate() = default;
};

class PickerView : public View {
  public:
    using View::View;
    const char* kind() const override { return "picker"; }

    void setDataSource(PickerViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(PickerViewDelegate* delegate) { delegate_ = delegate; }

    // The rows' titles, per column, as the data source and delegate give them now.
    std::vector<std::vector<std::string>> titles();
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component);
    // A user's choice: the row is selected and the delegate is told.
    void userDidSelectRow(int row, int component);

  private:
    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<int> selected_;
};

}  // namespace platform::ui
