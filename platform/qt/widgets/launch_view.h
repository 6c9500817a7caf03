#pragma once
// The launch picture, shown until the application has its window: the brand's name under
// its mark on a blue ground, with a spinner while the app starts.

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace platform::qt {

// The brand's mark as an app icon of `size` pixels square.
QImage brandIcon(int size);

class LaunchView : public QWidget {
  public:
    LaunchView(QString brandName, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QString brandName_;
    QTimer spin_;
    int step_ = 0;
};

}  // namespace platform::qt
