// Binding of map views: the slippy map widget, the model's marks drawn on it, the user's
// pans, zooms and taps reported back, and the user's own position from Qt Positioning
// where the platform has a source.

#include <QGeoPositionInfoSource>

#include <algorithm>

#include "platform/qt/host_bindings.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/map_widget.h"
#include "platform/ui/map_view.h"

namespace platform::qt {
namespace {

// What the widget's handlers share with the binding; they may outlive it.
struct MapShared {
    // The region last brought into line with the model, by the model or by the user.
    std::optional<ui::CoordinateRegion> shown;
    // The annotations the widget's pins stand for, in order.
    std::vector<std::weak_ptr<ui::Annotation>> pins;
};

std::unique_ptr<tiles::TileLoader> makeLoader() {
    const auto& source = tiles::tileSource();
    return std::make_unique<tiles::TileLoader>(
        source, tiles::TileMemoryCache::forTemplate(source.urlTemplate));
}

QColor lineColour(const ui::RouteAnnotationView& view) {
    QColor colour = style::toQColor(view.lineColor());
    colour.setAlphaF(static_cast<float>(colour.alphaF() * std::clamp(view.alpha(), 0.0, 1.0)));
    return colour;
}

class MapBinding : public BindingOf<MapWidget> {
  public:
    MapBinding(ui::MapView& map, HostContext& context) : BindingOf(new MapWidget(makeLoader())) {
        auto node = map.weak_from_this();
        view().onRegionChanged = [node, shared = shared_, &context](const ui::CoordinateRegion& r) {
            auto map = lockNode<ui::MapView>(node);
            if (!map)
                return;
            map->userDidChangeRegion(r);
            // The model keeps its own rounding of it; that must not come back as a move.
            shared->shown = map->region();
            context.requestSync();
        };
        view().onTapPin = [node, shared = shared_, &context](std::size_t pin) {
            auto map = lockNode<ui::MapView>(node);
            auto annotation = pin < shared->pins.size() ? shared->pins[pin].lock() : nullptr;
            if (!map || !annotation)
                return;
            map->userDidTapAnnotation(*annotation);
            context.requestSync();
        };
        view().onTapMap = [node, &context] {
            if (auto map = lockNode<ui::MapView>(node)) {
                map->userDidTapMap();
                context.requestSync();
            }
        };
    }

    void apply(ui::View& node) override {
        auto& map = static_cast<ui::MapView&>(node);
        if (map.region() != shared_->shown) {
            shared_->shown = map.region();
            view().setRegion(map.region());
        }
        followUser(map);
        view().setMarks(marksOf(map));
    }

  private:
    MapMarks marksOf(const ui::MapView& map) {
        MapMarks marks;
        shared_->pins.clear();
        const ui::Annotation* callout = map.calloutAnnotation();
        for (const auto& annotation : map.annotations()) {
            ui::AnnotationView* shownBy = map.viewForAnnotation(*annotation);
            if (auto* route = dynamic_cast<ui::RouteAnnotationView*>(shownBy)) {
                if (route->route() != nullptr)
                    marks.routes.push_back(routeOf(*route));
                continue;
            }
            // A route annotation without a route view has nothing to draw a line with.
            if (dynamic_cast<const ui::RouteAnnotation*>(annotation.get()) != nullptr)
                continue;
            MapPin pin{tiles::worldPoint(annotation->coordinate())};
            if (auto* pinView = dynamic_cast<ui::PinAnnotationView*>(shownBy))
                pin.color = pinView->pinColor();
            if (annotation.get() == callout) {
                const ui::Point offset = shownBy->calloutOffset();
                marks.callout = MapCallout{
                    marks.pins.size(), QString::fromStdString(annotation->title()),
                    QString::fromStdString(annotation->subtitle()), QPointF(offset.x, offset.y)};
            }
            marks.pins.push_back(pin);
            shared_->pins.push_back(annotation);
        }
        if (map.showsUserLocation() && map.userLocation()->isKnown())
            marks.user = tiles::worldPoint(map.userLocation()->coordinate());
        return marks;
    }

    static MapRoute routeOf(const ui::RouteAnnotationView& view) {
        MapRoute route;
        route.color = lineColour(view);
        route.width = view.lineWidth();
        const auto& points = view.route()->points();
        route.world.reserve(points.size());
        for (const auto& point : points)
            route.world.push_back(tiles::worldPoint(point));
        if (!route.world.empty()) {
            auto [left, right] = std::minmax_element(
                route.world.begin(), route.world.end(),
                [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
            auto [top, bottom] = std::minmax_element(
                route.world.begin(), route.world.end(),
                [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
            route.bounds = QRectF(QPointF(left->x(), top->y()), QPointF(right->x(), bottom->y()));
        }
        return route;
    }

    // Follows the platform's fixes while the map shows the user; quiet where there is no
    // source, as on most desktops.
    void followUser(ui::MapView& map) {
        if (!map.showsUserLocation()) {
            delete position_;
            position_ = nullptr;
            return;
        }
        if (position_ != nullptr || triedPosition_)
            return;
        triedPosition_ = true;
        position_ = QGeoPositionInfoSource::createDefaultSource(&view());
        if (position_ == nullptr)
            return;
        QObject::connect(
            position_, &QGeoPositionInfoSource::positionUpdated, &view(),
            [node = map.weak_from_this()](const QGeoPositionInfo& info) {
                auto map = lockNode<ui::MapView>(node);
                if (!map || !info.isValid())
                    return;
                const auto at = info.coordinate();
                map->setUserLocationCoordinate(ui::Coordinate2D{at.latitude(), at.longitude()});
            });
        position_->startUpdates();
    }

    std::shared_ptr<MapShared> shared_ = std::make_shared<MapShared>();
    QGeoPositionInfoSource* position_ = nullptr;  // owned by the widget
    bool triedPosition_ = false;
};

}  // namespace

std::unique_ptr<Binding> bindMap(ui::MapView& map, HostContext& context) {
    return std::make_unique<MapBinding>(map, context);
}

}  // namespace platform::qt
