#pragma once
// A picker: one wheel of rows per column, the chosen row in the middle band. A tap on
// another row, a drag or the wheel asks for another row; what is chosen is the owner's
// call (setChoice). With the keyboard focus (Tab, or the host's when the picker comes into
// view), Up and Down turn a wheel, Left and Right choose which, and Return is done.

#include <QStringList>
#include <functional>
#include <vector>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

class PickerWidget : public ViewWidget {
  public:
    explicit PickerWidget(QWidget* parent = nullptr);
    ~PickerWidget() override;

    // Every picker there is (main thread): the few a host has, found without walking its
    // widgets.
    static const std::vector<PickerWidget*>& all();

    void setColumns(const std::vector<QStringList>& columns);
    void setChoice(const std::vector<int>& rows);
    const std::vector<QStringList>& columns() const { return columns_; }
    const std::vector<int>& choice() const { return choice_; }

    // The user picked `row` of column `column`.
    std::function<void(int row, int column)> onPick;
    // The user is done picking (Return), the keys on wheel `column`.
    std::function<void(int column)> onReturn;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int columnAt(qreal x) const;
    int chosen(int column) const;
    void pick(int column, int row);

    std::vector<QStringList> columns_;
    std::vector<int> choice_;
    int keyColumn_ = 0;  // the wheel Up and Down turn
    // The drag in progress: its column, where it started and how far it went.
    int dragColumn_ = -1;
    qreal pressY_ = 0;
    qreal dragDistance_ = 0;
    bool dragging_ = false;
};

}  // namespace platform::qt
