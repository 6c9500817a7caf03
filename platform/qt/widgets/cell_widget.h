#pragma once
// A table row: its background, the highlight while pressed or selected, the hairline
// separator under it and the accessory at its right edge. The labels and custom views
// of the row are child widgets above it.

#include <QColor>

#include "platform/qt/widgets/view_widget.h"
#include "platform/ui/table_view.h"

namespace platform::qt {

class CellWidget : public ViewWidget {
  public:
    explicit CellWidget(QWidget* parent = nullptr);

    void setAccessory(ui::AccessoryType accessory);
    void setHighlightable(bool highlightable);
    void setSelected(bool selected);
    // The press shows at once; the selection follows when the tap ends.
    void setPressed(bool pressed);
    void setSeparatorInset(qreal inset);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ui::AccessoryType accessory_ = ui::AccessoryType::None;
    bool highlightable_ = true;
    bool selected_ = false;
    bool pressed_ = false;
    qreal separatorInset_ = 15;
};

}  // namespace platform::qt
