#pragma once
// Key presses as a user's keyboard makes them, for the automation driver: through Qt's own
// input simulation, so a window's shortcuts fire as for a real key.

#include <QString>
#include <QWidget>

namespace platform::qt {

void pressKey(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers);
void typeKeys(QWidget& target, const QString& text);

}  // namespace platform::qt
