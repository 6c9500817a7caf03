#pragma once
// A multi-line text entry in the same rounded box as a one-line entry.

#include <QPlainTextEdit>
#include <functional>

#include <QWidget>

namespace platform::qt {

class TextAreaWidget : public QWidget {
  public:
    explicit TextAreaWidget(QWidget* parent = nullptr);

    // The editor inside the box; it takes the focus for the box.
    QPlainTextEdit& editor() { return *editor_; }
    QString text() const { return editor_->toPlainText(); }
    // Replaces the text without counting it as typing.
    void setText(const QString& text);
    void setPlaceholder(const QString& placeholder);
    void setBackground(const QColor& color);
    void setCornerRadius(qreal radius);

    // The user changed the text.
    std::function<void(const QString& text)> onEdited;
    // The editor gained the focus, with the reason it did.
    std::function<void(Qt::FocusReason reason)> onFocusIn;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit* editor_;
    QColor background_ = Qt::white;
    qreal cornerRadius_ = 0;
    bool settingText_ = false;
};

}  // namespace platform::qt
