#pragma once
// What a control shows and does when it holds the keyboard focus: a ring in the tint colour
// around it, and Return pressing it as Space does.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace platform::qt {

// Draws the ring just inside `box`, its corners `radius` round.
void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius);

// Return and Enter click `button`; true when the key was one of them.
bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event);

}  // namespace platform::qt
