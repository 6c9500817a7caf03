#pragma once
// The keyboard's focus among the host's own controls (buttons, switches, pickers), which
// the model knows nothing of: Tab onto one ends the editing of the model's entry, and a
// picker a keyboard user brings into view takes the keys until it leaves again. Whatever
// the user moves the focus to is scrolled into view.

#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform::qt {

class PickerWidget;

class KeyboardFocus {
  public:
    explicit KeyboardFocus(QWidget& window) : window_(window) {}

    // The focus moved to `now`; true when the model's entry was told to stop editing.
    bool focusChanged(QWidget* now);
    // After the model was synced: pickers that came into view or left it.
    void sync();

  private:
    std::vector<PickerWidget*> pickersInView() const;

    QWidget& window_;
    // While a button or a list has the keyboard: the pickers in view when it got it.
    std::vector<QPointer<PickerWidget>> pickersBefore_;
    QPointer<QWidget> opener_;  // the button or list that brought the focused picker
};

}  // namespace platform::qt
