/*
 * Shows a map from tiles. The camera holds a world point, with x wrapped into [0, 1) and y clamped
 * to [0, 1], and a fractional zoom; toScreen and toWorld convert between world and screen through
 * worldPixels of that zoom. After each camera change the visible tiles are asked of the loader,
 * nearest the centre first. Painting draws the loaded tiles, or scaled parts of loaded parents,
 * then a cached layer of routes, user and pins, then the callout and the attribution each frame.
 * Drags, the wheel and pinches move the camera through userMoved, which drops the model region and
 * reports the new one.
 */
#include "platform/qt/widgets/map_widget.h"

#include <QFontMetricsF>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/qt/host_style.h"

namespace platform::qt {
namespace {

using tiles::TileKey;

const QColor kLand{229, 227, 223};
// A press becomes a drag once it has moved 4 pixels, counting x and y distance added together.
constexpr double kDragThreshold = 4;
constexpr int kParentLevels = 6;  // how far up a missing tile looks for a stand-in
// Pin geometry, in points, the coordinate at (0, 0).
constexpr double kPinHeadRadius = 7;
constexpr double kPinHeadY = -25;
constexpr double kPinWidth = 2 * kPinHeadRadius + 4;
constexpr double kPinHeight = 34;
constexpr double kCalloutPadding = 8;
constexpr double kCalloutPointer = 8;

QColor pinColour(ui::PinColor color) {
    switch (color) {
        case ui::PinColor::Green:
            return {52, 199, 89};
        case ui::PinColor::Purple:
            return {175, 82, 222};
        case ui::PinColor::Red:
            break;
    }
    // Red, and any value outside the enumerators, draws in red.
    return {255, 59, 48};
}

// A pin drawn once per colour and pixel ratio; its point is at (kPinWidth / 2, kPinHeight).
const QImage& pinImage(ui::PinColor color, qreal ratio) {
    // Keyed by colour and pixel ratio, shared by every map widget and never emptied.
    static std::map<std::pair<int, qreal>, QImage> images;
    // operator[] inserts a null image on first use, and the check below turns that into a drawing.
    auto& image = images[{static_cast<int>(color), ratio}];
    if (!image.isNull())
        return image;
    image = QImage(QSize(qCeil(kPinWidth * ratio), qCeil(kPinHeight * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the pin's point, so the drawing uses the kPin offsets from (0, 0).
    painter.translate(kPinWidth / 2, kPinHeight);
    painter.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -1), QPointF(0, kPinHeadY));
    const QColor colour = pinColour(color);
    QRadialGradient shade(QPointF(-2.5, kPinHeadY - 2.5), kPinHeadRadius * 1.6);
    shade.setColorAt(0, colour.lighter(150));
    shade.setColorAt(1, colour.darker(115));
    painter.setBrush(shade);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.drawEllipse(QPointF(0, kPinHeadY), kPinHeadRadius, kPinHeadRadius);
    return image;
}

// Cohen–Sutherland region bits of a point against a rectangle.
int outcode(const QPointF& p, const QRectF& r) {
    // A point left of and above the rectangle gets 1 | 4 = 5. Two points that share a bit both lie
    // past the same side.
    return (p.x() < r.left() ? 1 : 0) | (p.x() > r.right() ? 2 : 0) | (p.y() < r.top() ? 4 : 0) |
           (p.y() > r.bottom() ? 8 : 0);
}

}  // namespace

MapWidget::MapWidget(std::unique_ptr<tiles::TileLoader> loader, QWidget* parent)
    : QWidget(parent), loader_(std::move(loader)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    loader_->onLoaded = [this](const TileKey& key) {
        // Repaints only for tiles at the level that drawTiles draws, the camera zoom rounded and
        // clamped: zoom 3.6 draws level 4.
        if (key.z == std::clamp(static_cast<int>(std::lround(camera_.zoom)), 0, tiles::kMaxZoom))
            update();
    };
}

MapWidget::~MapWidget() = default;

void MapWidget::setRegion(const ui::CoordinateRegion& region) {
    modelRegion_ = region;
    // With no size yet, the region is kept in modelRegion_ and resizeEvent fits it once the size
    // is known.
    if (width() > 0 && height() > 0)
        camera_ = tiles::fitRegion(region, QSizeF(size()));
    requestTiles();
    update();
}

ui::CoordinateRegion MapWidget::region() const {
    return tiles::regionOf(camera_, QSizeF(size()));
}

void MapWidget::setMarks(MapMarks marks) {
    if (marks == marks_)
        return;
    marks_ = std::move(marks);
    // A null layer makes the next drawMarks draw the marks again.
    layer_ = QImage();
    update();
}

QPointF MapWidget::toScreen(const QPointF& world) const {
    const double pixels = tiles::worldPixels(camera_.zoom);
    return (world - camera_.center) * pixels + QPointF(width() / 2.0, height() / 2.0);
}

QPointF MapWidget::toWorld(const QPointF& screen) const {
    const double pixels = tiles::worldPixels(camera_.zoom);
    return camera_.center + (screen - QPointF(width() / 2.0, height() / 2.0)) / pixels;
}

double MapWidget::nearX(double x) const {
    // Moves x by whole worlds to within half a world of the centre. With the centre at 0.95, x
    // 0.02 becomes 0.02 - round(-0.93) = 1.02, just right of the centre instead of across the map.
    return x - std::round(x - camera_.center.x());
}

void MapWidget::resizeEvent(QResizeEvent*) {
    if (modelRegion_ && width() > 0 && height() > 0)
        camera_ = tiles::fitRegion(*modelRegion_, QSizeF(size()));
    requestTiles();
}

std::vector<MapWidget::VisibleTile> MapWidget::visibleTiles() const {
    std::vector<VisibleTile> shown;
    // With no URL template there are no tiles to draw or to request.
    if (loader_->source().urlTemplate.empty())
        return shown;
    // Bounded by the widget's size whatever the camera holds.
    const tiles::TileRange range = tiles::visibleTileRange(
        {camera_.center.x(), camera_.center.y(), camera_.zoom}, width(), height());
    shown.reserve(static_cast<std::size_t>(range.count()));
    const QPointF middle(width() / 2.0, height() / 2.0);
    auto edge = [](double origin, std::int64_t index, double tile) {
        return static_cast<int>(std::lround(origin + static_cast<double>(index) * tile));
    };
    for (std::int64_t ty = range.top; ty <= range.bottom; ++ty) {
        for (std::int64_t tx = range.left; tx <= range.right; ++tx) {
            // Edges rounded on their own, so neighbours meet without a seam.
            const int left = edge(range.originX, tx, range.tile);
            const int right = edge(range.originX, tx + 1, range.tile);
            const int top = edge(range.originY, ty, range.tile);
            const int bottom = edge(range.originY, ty + 1, range.tile);
            const QRect rect(left, top, right - left, bottom - top);
            const QPointF d = QRectF(rect).center() - middle;
            // The column wraps, so tiles past the world's edge repeat. The row does not wrap.
            shown.push_back({{range.z, range.wrappedColumn(tx), static_cast<int>(ty)},
                             rect,
                             std::hypot(d.x(), d.y())});
        }
    }
    return shown;
}

void MapWidget::requestTiles() {
    auto shown = visibleTiles();
    std::sort(shown.begin(), shown.end(),
              [](const auto& a, const auto& b) { return a.distance < b.distance; });
    std::vector<TileKey> keys;
    keys.reserve(shown.size());
    for (const auto& tile : shown)
        keys.push_back(tile.key);
    loader_->want(keys);
}

void MapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kLand);
    drawTiles(painter);
    drawMarks(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCallout(painter);
    drawAttribution(painter);
}

void MapWidget::drawMarks(QPainter& painter) {
    if (marks_.routes.empty() && marks_.pins.empty() && !marks_.user)
        return;
    // Routes, the user and pins are drawn into a layer reaching half a view beyond each
    // edge; pan frames only place it, until the view leaves it or the zoom changes.
    const double pixels = tiles::worldPixels(camera_.zoom);
    // The view's top-left in world pixels at the current zoom.
    const QPointF viewOrigin = camera_.center * pixels - QPointF(width() / 2.0, height() / 2.0);
    const QRectF view(viewOrigin, QSizeF(size()));
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Any of these rebuilds the layer: no layer, any zoom change (even a fractional one), a new
    // pixel ratio, or a view that is not wholly inside the layer.
    if (layer_.isNull() || layerZoom_ != camera_.zoom || layer_.devicePixelRatio() != ratio ||
        !QRectF(layerOrigin_, layer_.deviceIndependentSize()).contains(view)) {
        // floor keeps the layer's origin on whole pixels. The layer is twice the view's size, so a
        // pan of up to half a view in any direction reuses it.
        layerOrigin_ = QPointF(std::floor(viewOrigin.x() - width() / 2.0),
                               std::floor(viewOrigin.y() - height() / 2.0));
        layerZoom_ = camera_.zoom;
        layer_ =
            QImage(QSize(2 * width(), 2 * height()) * ratio, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
        layer_.fill(Qt::transparent);
        QPainter layer(&layer_);
        layer.setRenderHint(QPainter::Antialiasing);
        const Frame frame{pixels, layerOrigin_, QRectF(0, 0, 2 * width(), 2 * height())};
        drawRoutes(layer, frame);
        drawUser(layer, frame);
        drawPins(layer, frame);
    }
    const QPointF at = layerOrigin_ - viewOrigin;
    // Rounded so the layer lands on whole pixels and its marks do not blur while panning.
    painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), layer_);
}

void MapWidget::drawTiles(QPainter& painter) {
    const auto shown = visibleTiles();
    if (shown.empty())
        return;
    // Smoothing is switched on only when tiles are drawn at another size or pixel ratio. The first
    // tile's width stands for all of them, since they share one tile size.
    const bool scaled = std::abs(shown.front().rect.width() - tiles::kTileSize) > 0 ||
                        painter.device()->devicePixelRatioF() != 1;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    auto& memory = loader_->memory();
    for (const auto& tile : shown) {
        if (const QImage* image = memory.find(tile.key)) {
            painter.drawImage(tile.rect, *image);
            continue;
        }
        // A part of a parent already loaded stands in, scaled up.
        for (int up = 1; up <= kParentLevels && up <= tile.key.z; ++up) {
            // Shifting by up gives the ancestor: tile (5, 13, 6) with up = 2 has parent (3, 3, 1).
            const TileKey parent{tile.key.z - up, tile.key.x >> up, tile.key.y >> up};
            if (const QImage* image = memory.peek(parent)) {
                const double part = double(tiles::kTileSize) / (1 << up);
                // The low bits pick the child's part of the parent. With up = 2, 13 & 3 = 1 and 6
                // & 3 = 2 take the second quarter across and the third down.
                const QRectF source((tile.key.x & ((1 << up) - 1)) * part,
                                    (tile.key.y & ((1 << up) - 1)) * part, part, part);
                // A scaled-up part is always smoothed, and the hint is put back for the tiles
                // after it.
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(tile.rect), *image, source);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
                // Only the nearest loaded ancestor is drawn.
                break;
            }
        }
    }
}

void MapWidget::drawRoutes(QPainter& painter, const Frame& frame) const {
    const double pixels = frame.pixels;
    for (const MapRoute& route : marks_.routes) {
        if (route.world.size() < 2)
            continue;
        // Moves the whole route by whole worlds, so its centre lies nearest the camera and its
        // points do not split across the wrap.
        const double shift = nearX(route.bounds.center().x()) - route.bounds.center().x();
        const double margin = route.width + 2;
        const QRectF view = frame.area.adjusted(-margin, -margin, margin, margin);
        const QRectF bounds(frame.at(route.bounds.topLeft() + QPointF(shift, 0)),
                            QSizeF(route.bounds.width() * pixels, route.bounds.height() * pixels));
        // A route whose widened bounds miss the view is never projected.
        if (!bounds.adjusted(-margin, -margin, margin, margin).intersects(view))
            continue;
        // Points closer than a pixel to the last one kept are left out, and so are points
        // whose both segments lie wholly off one side of the view.
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(route.world.size()));
        const QPointF offset = QPointF(shift, 0) * pixels - frame.origin;
        auto project = [&](std::size_t i) { return route.world[i] * pixels + offset; };
        const std::size_t last = route.world.size() - 1;
        QPointF kept = project(0);
        // The sides of the view shared by the last point kept and those left out since.
        int run = outcode(kept, view);
        line.append(kept);
        for (std::size_t i = 1; i <= last; ++i) {
            const QPointF point = project(i);
            const int code = outcode(point, view);
            // The first and last points are always kept, so the line keeps its ends.
            if (i < last) {
                const QPointF step = point - kept;
                if (std::abs(step.x()) + std::abs(step.y()) < 1)
                    continue;
                // A point is left out when the last point kept, this point and the next all lie
                // past one side of the view, so both of its segments stay off that side. run
                // narrows to the shared sides, so a following point is dropped only if it also
                // lies past them.
                if (const int common = run & code & outcode(project(i + 1), view)) {
                    run = common;
                    continue;
                }
            }
            line.append(point);
            kept = point;
            // Once a point is kept, the shared sides start again from its own code.
            run = code;
        }
        painter.setPen(QPen(route.color, route.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
}

void MapWidget::drawUser(QPainter& painter, const Frame& frame) const {
    if (!marks_.user)
        return;
    const QPointF at = frame.at({nearX(marks_.user->x()), marks_.user->y()});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 122, 255, 45));
    painter.drawEllipse(at, 16, 16);
    painter.setBrush(Qt::white);
    painter.drawEllipse(at, 8.5, 8.5);
    painter.setBrush(style::kTint);
    painter.drawEllipse(at, 6, 6);
}

void MapWidget::drawPins(QPainter& painter, const Frame& frame) const {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The area is widened by a pin's width on each side and by its height below, since the pin
    // image hangs above its point.
    const QRectF view = frame.area.adjusted(-kPinWidth, 0, kPinWidth, kPinHeight);
    for (const MapPin& pin : marks_.pins) {
        const QPointF at = frame.at({nearX(pin.world.x()), pin.world.y()});
        if (!view.contains(at))
            continue;
        // The image is moved so its point lands on the pin's coordinate.
        painter.drawImage(at - QPointF(kPinWidth / 2, kPinHeight), pinImage(pin.color, ratio));
    }
}

std::optional<std::size_t> MapWidget::pinAt(const QPointF& screen) const {
    // Walks backwards so the pin drawn last, which is on top, wins the hit.
    for (std::size_t i = marks_.pins.size(); i-- > 0;) {
        const auto& pin = marks_.pins[i];
        const QPointF at = toScreen({nearX(pin.world.x()), pin.world.y()});
        // The hit area pads the pin image by 4 all round except 2 below its point.
        const QRectF area(at.x() - kPinWidth / 2 - 4, at.y() - kPinHeight - 4, kPinWidth + 8,
                          kPinHeight + 6);
        if (area.contains(screen))
            return i;
    }
    return std::nullopt;
}

void MapWidget::drawCallout(QPainter& painter) const {
    // A callout whose pin index is out of range is not drawn.
    if (!marks_.callout || marks_.callout->pin >= marks_.pins.size())
        return;
    const MapCallout& callout = *marks_.callout;
    const auto& pin = marks_.pins[callout.pin];
    const QPointF tip = toScreen({nearX(pin.world.x()), pin.world.y()}) +
                        QPointF(0, kPinHeadY - kPinHeadRadius - 2) + callout.offset;
    const QFont titleFont = style::font(15, QFont::DemiBold);
    const QFont subtitleFont = style::font(12);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const int flags = Qt::TextSingleLine | Qt::TextExpandTabs;
    const double textWidth = std::max(
        titleMetrics.size(flags, callout.title).width(),
        callout.subtitle.isEmpty() ? 0 : subtitleMetrics.size(flags, callout.subtitle).width());
    const double bubbleWidth =
        std::min(textWidth + 2 * kCalloutPadding, std::max(60.0, width() - 16.0));
    const double bubbleHeight = kCalloutPadding * 2 + titleMetrics.height() +
                                (callout.subtitle.isEmpty() ? 0 : subtitleMetrics.height());
    // The bubble stays within the map; its pointer stays on the pin.
    double left = tip.x() - bubbleWidth / 2;
    // max keeps the upper bound at least 8, so std::clamp always gets bounds in order when the
    // bubble is wider than the room.
    left = std::clamp(left, 8.0, std::max(8.0, width() - 8.0 - bubbleWidth));
    const QRectF bubble(left, tip.y() - kCalloutPointer - bubbleHeight, bubbleWidth, bubbleHeight);
    const double pointerX =
        std::clamp(tip.x(), bubble.left() + 12, std::max(bubble.left() + 12, bubble.right() - 12));

    QPainterPath shape;
    shape.addRoundedRect(bubble, 8, 8);
    QPolygonF pointer;
    pointer << QPointF(pointerX - kCalloutPointer, bubble.bottom() - 1)
            << QPointF(pointerX, tip.y())
            << QPointF(pointerX + kCalloutPointer, bubble.bottom() - 1);
    shape.addPolygon(pointer);
    // simplified merges the box and the pointer into one outline, so the border is not drawn
    // across where they join.
    shape = shape.simplified();
    painter.setPen(QPen(QColor(0, 0, 0, 70), 1));
    painter.setBrush(QColor(255, 255, 255, 245));
    painter.drawPath(shape);

    const QRectF text = bubble.adjusted(kCalloutPadding, kCalloutPadding, -kCalloutPadding, 0);
    painter.setFont(titleFont);
    painter.setPen(style::kText);
    painter.drawText(QRectF(text.topLeft(), QSizeF(text.width(), titleMetrics.height())), flags,
                     titleMetrics.elidedText(callout.title, Qt::ElideRight, text.width() + 0.5));
    if (!callout.subtitle.isEmpty()) {
        painter.setFont(subtitleFont);
        painter.setPen(style::kSecondaryText);
        painter.drawText(QRectF(text.left(), text.top() + titleMetrics.height(), text.width(),
                                subtitleMetrics.height()),
                         flags, callout.subtitle);
    }
}

void MapWidget::drawAttribution(QPainter& painter) const {
    const auto& attribution = loader_->source().attribution;
    if (loader_->source().urlTemplate.empty() || attribution.empty())
        return;
    const QString text = QString::fromStdString(attribution);
    const QFont font = style::font(10);
    const QFontMetricsF metrics(font);
    // 4 pixels of padding at each side of the text and 1 above and below.
    const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    const QRectF box(QPointF(width() - size.width(), height() - size.height()), size);
    painter.fillRect(box, QColor(255, 255, 255, 190));
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void MapWidget::keepInWorld() {
    // Wraps x into [0, 1): -0.25 becomes 0.75. y is clamped, not wrapped.
    camera_.center.setX(camera_.center.x() - std::floor(camera_.center.x()));
    camera_.center.setY(std::clamp(camera_.center.y(), 0.0, 1.0));
}

void MapWidget::userMoved() {
    // After a user move, resizes no longer refit the region last set by the model.
    modelRegion_.reset();
    keepInWorld();
    requestTiles();
    update();
    if (onRegionChanged)
        onRegionChanged(region());
}

void MapWidget::zoomAround(const QPointF& screen, double levels) {
    // The world point under the cursor is kept, and the centre is solved so that this point stays
    // under the cursor at the new zoom.
    const QPointF fixed = toWorld(screen);
    camera_.zoom = std::clamp(camera_.zoom + levels, 0.0, tiles::kMaxCameraZoom);
    const double pixels = tiles::worldPixels(camera_.zoom);
    camera_.center = fixed - (screen - QPointF(width() / 2.0, height() / 2.0)) / pixels;
    userMoved();
}

void MapWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    dragging_ = false;
    // Both positions start at the press, so the first drag step includes the distance moved before
    // the threshold was passed.
    pressAt_ = lastAt_ = event->position();
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPointF at = event->position();
    if (!dragging_) {
        const QPointF moved = at - pressAt_;
        // Below the threshold nothing moves and a release still counts as a tap.
        if (std::abs(moved.x()) + std::abs(moved.y()) < kDragThreshold)
            return;
        dragging_ = true;
    }
    // Subtracted so the map follows the pointer: dragging right moves the centre left.
    camera_.center -= (at - lastAt_) / tiles::worldPixels(camera_.zoom);
    lastAt_ = at;
    userMoved();
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (dragging_) {
        // A release that ends a drag is not a tap.
        dragging_ = false;
        return;
    }
    if (auto pin = pinAt(event->position())) {
        if (onTapPin)
            onTapPin(*pin);
    } else if (onTapMap) {
        onTapMap();
    }
}

void MapWidget::wheelEvent(QWheelEvent* event) {
    // A notch (120) is a whole zoom level; a touchpad's finer steps a part of one.
    const double levels = event->angleDelta().y() / 120.0;
    if (levels != 0)
        zoomAround(event->position(), levels);
    // Accepted even when there is no vertical step, so the wheel does not reach the parent.
    event->accept();
}

bool MapWidget::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged &&
                pinch->scaleFactor() > 0) {
                // A pinch ends any drag its first finger began.
                pressed_ = dragging_ = false;
                // log2 makes a pinch that doubles the scale one zoom level in, and one that halves
                // it one level out. The check for a positive factor keeps log2 defined.
                zoomAround(mapFromGlobal(pinch->centerPoint()), std::log2(pinch->scaleFactor()));
            }
            gestures->accept(pinch);
            // Pinch events stop here and do not go on to QWidget::event.
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace platform::qt
