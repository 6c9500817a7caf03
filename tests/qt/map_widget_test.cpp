// The host's map: the model's region shows the right tiles with the marks on them, the
// user's drags, wheel steps and taps come back to the model; and the bar items the map
// screen uses (gaps, a bordered item, a disabled one, a spinner).

#include <QAbstractButton>
#include <QMouseEvent>
#include <QWheelEvent>
#include <limits>

#include "platform/qt/map_tiles.h"
#include "platform/qt/tile_loader.h"
#include "platform/qt/widgets/map_widget.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/map_view.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

namespace tiles = platform::qt::tiles;
using platform::qt::MapWidget;

// The template keys both the tile source and the memory cache the fixture fills, so the preloaded
// tiles are the ones the widget finds.
const std::string kTemplate = "http://127.0.0.1:9/map-test/{z}/{x}/{y}.png";
const CoordinateRegion kRegion{{48.2, 16.37}, {0.2, 0.2}};
// The map sits below a 44-pixel strip and is 320x524, the size picture() is checked against.
const Rect kMapFrame{0, 44, 320, 524};

// Neighbouring tiles differ; little blue, so the route's blue stands out.
QColor colourOf(const tiles::TileKey& key) {
    // Each channel steps by 15 over eight shades; e.g. x=10 gives red 100 + 2*15 = 130. Blue stays
    // at 40, so any blue in the picture comes from the route.
    return QColor(100 + (key.x % 8) * 15, 100 + (key.y % 8) * 15, 40);
}

class Place : public Annotation {
  public:
    Place(Coordinate2D at, std::string title, std::string subtitle)
        : at_(at), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
    Coordinate2D coordinate() const override { return at_; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subtitle_; }

  private:
    Coordinate2D at_;
    std::string title_;
    std::string subtitle_;
};

// Green pins with callouts, and route lines, as the device map asks for them.
class PinsAndRoutes : public MapViewDelegate {
  public:
    std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView&,
                                                             Annotation& annotation) override {
        // Route annotations get a RouteAnnotationView and every other annotation a green pin with
        // a callout. The callout offset of (-5, 5) is what the callout test's bubble position
        // starts from.
        if (dynamic_cast<RouteAnnotation*>(&annotation) != nullptr)
            return std::make_shared<RouteAnnotationView>(nullptr);
        auto pin = std::make_shared<PinAnnotationView>("currentloc");
        pin->setPinColor(PinColor::Green);
        pin->setCanShowCallout(true);
        pin->setCalloutOffset({-5, 5});
        return pin;
    }
};

class QtMapHost : public HostTest {
  protected:
    QtMapHost() {
        // Set before fitRegion and before the widget exists; the destructor clears it so later
        // tests start with no source.
        tiles::setTileSource({kTemplate, "© Test contributors", {}, "Test/1.0"});
        // Every tile the region needs, in memory already: nothing is fetched.
        const auto camera =
            tiles::fitRegion(kRegion, QSizeF(kMapFrame.size().width, kMapFrame.size().height));
        // The rounded zoom and the level below it are both filled, reaching 4 tiles each way from
        // the centre tile: a 9x9 block, 81 tiles per level.
        level = static_cast<int>(std::lround(camera.zoom));
        for (int z = level - 1; z <= level; ++z) {
            const int reach = 4;
            const auto at = tiles::tileAt(camera.center, z);
            for (int x = at.x - reach; x <= at.x + reach; ++x)
                for (int y = at.y - reach; y <= at.y + reach; ++y) {
                    QImage tile(tiles::kTileSize, tiles::kTileSize,
                                QImage::Format_ARGB32_Premultiplied);
                    tile.fill(colourOf({z, x, y}));
                    memory->insert({z, x, y}, tile);
                }
        }
        // The window and map come only after the cache is full, so the first paint finds every
        // tile in memory.
        openWindow();
        map = addTo<MapView>(screen(), kMapFrame);
        map->setDelegate(&delegate);
        map->setRegion(kRegion, true);
    }
    ~QtMapHost() override { tiles::setTileSource({}); }

    // Assumes the widget that widgetOf gives for a MapView is a MapWidget.
    MapWidget& widget() { return *static_cast<MapWidget*>(widgetOf(*map)); }
    QImage picture() { return widget().grab().toImage(); }
    // Goes from coordinate to world point to widget pixels, the inverse of tileAt(toWorld(...)).
    QPointF screenOf(Coordinate2D at) { return widget().toScreen(tiles::worldPoint(at)); }
    // The press and moves report the left button held, while the release reports no buttons held,
    // since the button has just gone up.
    void send(QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, widget().mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QCoreApplication::sendEvent(&widget(), &event);
    }

    std::shared_ptr<tiles::TileMemoryCache> memory = tiles::TileMemoryCache::forTemplate(kTemplate);
    int level = 0;
    PinsAndRoutes delegate;
    std::shared_ptr<MapView> map;
};

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(QtMapHost, TheModelsRegionShowsItsTilesWithThePinRouteAndCallout) {
    auto pin =
        std::make_shared<Place>(Coordinate2D{48.23, 16.40}, "GPS Fix 12 s", "Serial: 77\tSeen 3 s");
    auto route = std::make_shared<RouteAnnotation>(
        std::vector<Coordinate2D>{{48.18, 16.30}, {48.18, 16.35}, {48.18, 16.44}});
    map->addAnnotation(route);
    map->addAnnotation(pin);
    const QImage shown = picture();
    ASSERT_EQ(shown.size(), QSize(320, 524));

    // Away from tile edges, each pixel is its tile's colour.
    int checked = 0;
    for (QPoint at : {QPoint(20, 20), QPoint(300, 60), QPoint(40, 480), QPoint(250, 300)}) {
        const auto key = tiles::tileAt(widget().toWorld(at), level);
        // A sample within 3 pixels of a tile edge is skipped, because its colour could mix two
        // tiles. At least two of the four samples must remain.
        if (tiles::tileAt(widget().toWorld(at + QPoint(3, 3)), level) != key ||
            tiles::tileAt(widget().toWorld(at - QPoint(3, 3)), level) != key)
            continue;
        ++checked;
        EXPECT_TRUE(near(shown.pixelColor(at), colourOf(key), 2)) << at.x() << "," << at.y();
    }
    EXPECT_GE(checked, 2);

    // The route: blue at half opacity over the tile, along the line.
    const QPointF onRoute = screenOf({48.18, 16.33});
    const QColor under = colourOf(tiles::tileAt(widget().toWorld(onRoute), level));
    // Half-opacity blue (0, 0, 255) averaged with the tile; e.g. a tile of (130, 145, 40) gives
    // (65, 72, 147). The tolerance of 8 allows for rounding and antialiasing.
    const QColor blended((under.red() + 0) / 2, (under.green() + 0) / 2, (under.blue() + 255) / 2);
    EXPECT_TRUE(near(shown.pixelColor(onRoute.toPoint()), blended, 8));
    // The green pin's head above its coordinate.
    const QColor head = shown.pixelColor((screenOf(pin->coordinate()) + QPointF(0, -25)).toPoint());
    EXPECT_GT(head.green(), head.red() + 40);

    // Selected, it opens its callout: a white bubble above the pin.
    map->selectAnnotation(*pin, false);
    // The -5 and 5 are the delegate's callout offset.
    const QPointF bubble = screenOf(pin->coordinate()) + QPointF(-5, 5 - 34 - 8 - 4);
    EXPECT_TRUE(near(picture().pixelColor(bubble.toPoint()), Qt::white, 20));
}

// Whatever region the widget itself is handed (the model's own keeps to the world), it
// settles on a camera in the world and paints, at any size.
TEST_F(QtMapHost, AnyRegionItIsHandedShowsTheWorldAndPaints) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers a longitude far outside the world, a nearly zero span, NaN and infinities, extreme
    // magnitudes, and a latitude past 90 with an empty span.
    const CoordinateRegion regions[] = {
        {{48.1, 377487179.785749}, {0.2, 0.2}},
        {{48.1, 377487179.785749}, {1e-300, 1e-300}},
        {{nan, inf}, {nan, -inf}},
        {{-1e308, 1e308}, {1e308, 1e-308}},
        {{91, -180.5}, {0, 0}},
    };
    for (const auto& region : regions) {
        // Sizes run from 1x1 to 3000x2000. The largest size also checks that the loader stays
        // within kMaxLoads however many tiles the view covers.
        for (QSize size : {QSize(320, 524), QSize(1, 1), QSize(3000, 2000)}) {
            SCOPED_TRACE(testing::Message()
                         << region.center.latitude << "," << region.center.longitude << " in "
                         << size.width() << "x" << size.height());
            widget().resize(size);
            widget().setRegion(region);
            const auto& camera = widget().camera();
            EXPECT_TRUE(camera.center.x() >= 0 && camera.center.x() <= 1);
            EXPECT_TRUE(camera.center.y() >= 0 && camera.center.y() <= 1);
            EXPECT_TRUE(camera.zoom >= 0 && camera.zoom <= tiles::kMaxCameraZoom);
            EXPECT_LE(widget().loader().loading(), tiles::TileLoader::kMaxLoads);
            EXPECT_EQ(widget().grab().size(), size);
        }
    }
}

TEST_F(QtMapHost, ADragMovesTheModelsRegionByTheDraggedAmount) {
    // worldPixels is the width of the whole world in pixels at this zoom, which spans 360° of
    // longitude.
    const double pixels = tiles::worldPixels(widget().camera().zoom);
    const Coordinate2D before = map->region().center;
    // The drag goes from x 160 to 60, 100 pixels left, so the centre moves east by 100*360/pixels
    // degrees; at 1,048,576 world pixels that is about 0.0343°. Latitude stays, as y never
    // changes.
    send(QEvent::MouseButtonPress, {160, 260});
    send(QEvent::MouseMove, {158, 260});
    send(QEvent::MouseMove, {60, 260});
    send(QEvent::MouseButtonRelease, {60, 260});
    EXPECT_NEAR(map->region().center.longitude, before.longitude + 100 * 360 / pixels, 1e-9);
    EXPECT_NEAR(map->region().center.latitude, before.latitude, 1e-9);
    // A drag is not a tap, so nothing becomes selected.
    EXPECT_EQ(map->selectedAnnotation(), nullptr);

    // The host's own change does not come back: the map stays where the user left it.
    const auto camera = widget().camera();
    // The model already holds the dragged region; syncing must not push a stale camera back onto
    // the widget.
    host.syncNow();
    EXPECT_EQ(widget().camera().center, camera.center);
    EXPECT_EQ(widget().camera().zoom, camera.zoom);

    // The model's own later move is followed.
    map->setRegion(kRegion, false);
    host.syncNow();
    EXPECT_NEAR(widget().region().center.longitude, kRegion.center.longitude, 1e-9);
}

TEST_F(QtMapHost, AWheelStepZoomsInAroundTheCursor) {
    const CoordinateRegion before = map->region();
    // 262 is the vertical middle of the 524-pixel map.
    const QPointF middle(160, 262);
    const Coordinate2D underCursor = tiles::coordinateAt(widget().toWorld(middle));
    // An angle delta of 120 is one standard wheel notch, reported in eighths of a degree.
    QWheelEvent wheel(middle, widget().mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget(), &wheel);
    EXPECT_NEAR(map->region().span.longitudeDelta, widget().region().span.longitudeDelta, 1e-12);
    // The span at zoom - 1 is twice the current span, so one notch zooms in by exactly one level.
    EXPECT_NEAR(map->region().span.longitudeDelta * 2,
                widget().size().width() * 360 / tiles::worldPixels(widget().camera().zoom - 1),
                1e-9);
    EXPECT_LT(map->region().span.latitudeDelta, before.span.latitudeDelta);
    // Zooming about the cursor keeps the coordinate under it fixed.
    const Coordinate2D stays = tiles::coordinateAt(widget().toWorld(middle));
    EXPECT_NEAR(stays.latitude, underCursor.latitude, 1e-9);
    EXPECT_NEAR(stays.longitude, underCursor.longitude, 1e-9);
}

TEST_F(QtMapHost, ATapOnAPinSelectsItAndATapBesideItDeselects) {
    auto pin = std::make_shared<Place>(Coordinate2D{48.2, 16.37}, "GPS Fix 1 s", "");
    map->addAnnotation(pin);
    QWidget* shown = widgetOf(*map);
    const QPointF head = screenOf(pin->coordinate()) + QPointF(0, -25);
    // tapAt takes host coordinates, hence the mapping from the map widget. (40, 400) below is far
    // from the pin, so that tap deselects.
    tapAt(shown->mapTo(&host, head.toPoint()));
    EXPECT_EQ(map->selectedAnnotation(), pin.get());
    EXPECT_EQ(map->calloutAnnotation(), pin.get());
    tapAt(shown->mapTo(&host, QPoint(40, 400)));
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
}

TEST_F(QtMapHost, TheUsersPositionShowsOnlyWhenShownAndKnown) {
    // kRegion's centre is where the camera was centred, so the dot would appear at this pixel.
    const QPoint middle = screenOf(kRegion.center).toPoint();
    const QColor tile = picture().pixelColor(middle);
    map->setUserLocationCoordinate(kRegion.center);
    // The colour must match exactly: a location that is known but not shown changes no pixel.
    EXPECT_EQ(picture().pixelColor(middle), tile);  // known, not shown
    map->setShowsUserLocation(true);
    const QColor dot = picture().pixelColor(middle);
    EXPECT_GT(dot.blue(), 200);
    EXPECT_LT(dot.red(), 60);
    map->setUserLocationCoordinate(std::nullopt);
    EXPECT_EQ(picture().pixelColor(middle), tile);  // shown, no longer known
}

// --- the bar items of the map screen

using QtMapScreenBar = HostTest;

// Returns the first visible button with this text. The refresh system item shows an icon with
// empty text, so "" finds it.
QAbstractButton* barButton(QWidget& host, const QString& text) {
    for (auto* button : host.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

TEST_F(QtMapScreenBar, GapsBorderedAndDisabledItemsAndASpinner) {
    openWindow();
    int refreshes = 0;
    int routes = 0;
    auto refresh =
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Refresh, [&] { ++refreshes; });
    auto route =
        std::make_shared<BarButtonItem>("R", BarButtonItemStyle::Bordered, [&] { ++routes; });
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    // The list is laid out from the right edge leftward: a 5-pixel gap, refresh, a 20-pixel gap,
    // "R", then the spinner left of "R"; the two gaps are checked below.
    top->navigationItem().setRightBarButtonItems({BarButtonItem::fixedSpace(5), refresh,
                                                  BarButtonItem::fixedSpace(20), route,
                                                  std::make_shared<BarButtonItem>(spinner)});
    host.syncNow();

    QAbstractButton* r = barButton(host, "R");
    QAbstractButton* icon = barButton(host, "");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(icon, nullptr);
    const QRect rAt(r->mapTo(&host, QPoint()), r->size());
    const QRect iconAt(icon->mapTo(&host, QPoint()), icon->size());
    EXPECT_EQ(iconAt.x() - (rAt.x() + rAt.width()), 20);
    EXPECT_EQ(host.width() - (iconAt.x() + iconAt.width()), 5);

    tapAt(rAt.center());
    tapAt(iconAt.center());
    EXPECT_EQ(routes, 1);
    EXPECT_EQ(refreshes, 1);
    refresh->setEnabled(false);
    host.syncNow();
    // The button is looked up again after the sync instead of reusing icon.
    EXPECT_FALSE(barButton(host, "")->isEnabled());
    tapAt(iconAt.center());
    EXPECT_EQ(refreshes, 1);

    // The spinner left of "R": drawn while it turns, gone once stopped.
    auto inked = [&] {
        // Takes a 36-pixel strip left of "R" and counts pixels darker than gray 220 as ink. A
        // turning spinner must leave more than 10 such pixels, and a stopped one none.
        const QImage bar = host.screenshot().copy(rAt.x() - 36, 0, 36, 42);  // not the bottom rule
        int dark = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                dark += qGray(bar.pixel(x, y)) < 220;
        return dark;
    };
    EXPECT_GT(inked(), 10);
    spinner->stopAnimating();
    host.syncNow();
    EXPECT_EQ(inked(), 0);
}

}  // namespace
}  // namespace host_testing
