#pragma once
// A vertically scrolling box for a table: its content is one child widget moved up by the
// offset. The user drags or turns the wheel to ask for another offset and taps to pick
// a point; what the offset becomes is the owner's call (setContent). The content widget
// reaches above the content's top, so what hangs there shows when the content is pulled
// down or kept below an inset.

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

class CellWidget;

class ScrollWidget : public ViewWidget {
  public:
    explicit ScrollWidget(QWidget* parent = nullptr);

    // Where row and header widgets go; the content's (0, 0) lies at contentOrigin().
    QWidget* content() const { return content_; }
    QPoint contentOrigin() const;
    // `insetTop` is the space kept above the content's top; the offset may be above it.
    void setContent(qreal offset, qreal contentHeight, qreal insetTop = 0);

    // The user asks for `offset`, already kept within the content.
    std::function<void(qreal offset)> onScroll;
    // When set, a drag goes to these instead of onScroll, and may pull the content down
    // past its top (by half the finger's move); the owner springs it back at the end.
    std::function<void()> onDragBegin;
    std::function<void(qreal offset)> onDragTo;
    std::function<void()> onDragEnd;
    // A tap that did not scroll, at a point of the content.
    std::function<void(QPointF point)> onTap;
    // A key pressed while the widget has the focus; true when it was used. Setting it lets
    // the widget take the focus (by Tab, a click, or on showing in a window where nothing
    // visible has it).
    void setOnKey(std::function<bool(int key)> onKey);
    // Asks for the offset that shows `widget`, a widget on the content, whole (its top when
    // it is taller than the box): as when the keyboard's focus moves to it.
    void showWhole(const QWidget& widget);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    std::function<bool(int key)> onKey_;
    // The height the user can see: a table may reach below the window's edge.
    qreal visibleHeight() const;
    void scrollTo(qreal offset);
    void dragTo(qreal offset);
    void placeContent();
    void setPressedCell(CellWidget* cell);

    QWidget* content_;
    QWidget* indicator_;
    QTimer indicatorTimer_;
    qreal offset_ = 0;
    qreal contentHeight_ = 0;
    qreal insetTop_ = 0;
    // The press in progress: where it started, at which offset, whether it became a drag.
    QPointF pressPoint_;
    qreal pressOffset_ = 0;
    bool pressing_ = false;
    bool dragging_ = false;
    QPointer<CellWidget> pressedCell_;
};

}  // namespace platform::qt
