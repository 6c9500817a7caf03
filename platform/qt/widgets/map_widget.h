#pragma once
// A slippy map: tiles of a URL template around a camera (a middle and a fractional zoom),
// with pins, route lines, the user's position and one callout drawn over them. Dragging
// pans, the wheel and pinches zoom; each change is reported as the region now shown.
// Taps on a pin or on the empty map are reported too.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/map_tiles.h"
#include "platform/qt/tile_loader.h"
#include "platform/ui/map_view.h"

namespace platform::qt {

struct MapPin {
    QPointF world;  // tiles::worldPoint of its coordinate
    ui::PinColor color = ui::PinColor::Red;
    bool operator==(const MapPin&) const = default;
};

struct MapRoute {
    std::vector<QPointF> world;  // its points, in order
    QRectF bounds;               // of `world`
    QColor color;                // with the line's opacity as alpha
    double width = 4;
    bool operator==(const MapRoute&) const = default;
};

struct MapCallout {
    std::size_t pin = 0;  // index into MapMarks::pins
    QString title;
    QString subtitle;
    QPointF offset;
    bool operator==(const MapCallout&) const = default;
};

struct MapMarks {
    std::vector<MapPin> pins;
    std::vector<MapRoute> routes;
    std::optional<QPointF> user;  // the user's position, when shown and known
    std::optional<MapCallout> callout;
    bool operator==(const MapMarks&) const = default;
};

class MapWidget : public QWidget {
  public:
    explicit MapWidget(std::unique_ptr<tiles::TileLoader> loader, QWidget* parent = nullptr);
    ~MapWidget() override;

    // The region the model asks for: fitted whole into the widget, now and when resized,
    // until the user moves the map.
    void setRegion(const ui::CoordinateRegion& region);
    ui::CoordinateRegion region() const;
    const tiles::Camera& camera() const { return camera_; }
    // Unchanged marks (a model update that only moved the region) keep what is drawn.
    void setMarks(MapMarks marks);
    tiles::TileLoader& loader() { return *loader_; }

    // Where a world point shows in the widget.
    QPointF toScreen(const QPointF& world) const;
    QPointF toWorld(const QPointF& screen) const;

    std::function<void(const ui::CoordinateRegion&)> onRegionChanged;
    std::function<void(std::size_t pin)> onTapPin;
    std::function<void()> onTapMap;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct VisibleTile {
        tiles::TileKey key;  // x wrapped
        QRect rect;
        double distance;  // of its middle from the widget's
    };
    std::vector<VisibleTile> visibleTiles() const;
    void requestTiles();
    void userMoved();
    void zoomAround(const QPointF& screen, double levels);
    void keepInWorld();
    // The pin under a point, the topmost first.
    std::optional<std::size_t> pinAt(const QPointF& screen) const;
    // A world x shifted by whole worlds to lie nearest the camera.
    double nearX(double x) const;

    // Where marks go on a painter: a world point shows at world * pixels - origin.
    struct Frame {
        double pixels;
        QPointF origin;
        QRectF area;  // what the painter shows
        QPointF at(const QPointF& world) const { return world * pixels - origin; }
    };
    void drawTiles(QPainter& painter);
    void drawMarks(QPainter& painter);
    void drawRoutes(QPainter& painter, const Frame& frame) const;
    void drawPins(QPainter& painter, const Frame& frame) const;
    void drawUser(QPainter& painter, const Frame& frame) const;
    void drawCallout(QPainter& painter) const;
    void drawAttribution(QPainter& painter) const;

    std::unique_ptr<tiles::TileLoader> loader_;
    tiles::Camera camera_;
    std::optional<ui::CoordinateRegion> modelRegion_;  // still to fit while set
    MapMarks marks_;
    // The marks drawn once for the frames of a pan (see drawMarks).
    QImage layer_;
    QPointF layerOrigin_;  // its top-left in world pixels at layerZoom_
    double layerZoom_ = -1;
    QPointF pressAt_;
    QPointF lastAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace platform::qt
