#pragma once
// A playback pane: the frames a media player hands its video sink, drawn stretched, fitted
// or filled, and, for full-screen playback, a position slider along the bottom edge.
// The sink belongs to the player; the pane only watches it.

#include <QImage>
#include <QSlider>
#include <QVideoSink>
#include <functional>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

class VideoWidget : public ViewWidget {
  public:
    enum class Fill { Aspect, AspectFill, Resize };

    explicit VideoWidget(QWidget* parent = nullptr);

    // Shows the frames of `sink` from its current one on; nullptr shows none.
    void showFrom(QVideoSink* sink);
    void setFill(Fill fill);
    bool hasFrame() const { return !frame_.isNull(); }

    void setShowsSlider(bool shows);
    // Seconds; ignored while the user holds the slider.
    void setTiming(double position, double duration);
    QSlider* slider() const { return slider_; }
    // The user moved the slider to `seconds`.
    std::function<void(double seconds)> onSeek;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QMetaObject::Connection frames_;
    QSlider* slider_;
    QImage frame_;
    Fill fill_ = Fill::Aspect;
};

}  // namespace platform::qt
