/*
 * Sends simulated key presses and typed text to a widget through QTest's keyboard events.
 */
#include "platform/qt/key_presses.h"

#include <QTest>

namespace platform::qt {

void pressKey(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&target, key, modifiers);
}

// QTest::keyClicks sends each character of `text` as its own key click.
void typeKeys(QWidget& target, const QString& text) {
    QTest::keyClicks(&target, text);
}

}  // namespace platform::qt
