// A pan frame of the Qt host's map (the region shifted a little, the widget rendered into
// an image) with a 2,000-point route and 100 pins on it, against the same frame of the
// empty map, measured side by side (interleaved) in the same run. Both draw the same tiles
// from a memory cache filled beforehand, so the difference is the marks. Offscreen.
//
// Reported: the marked map's frame as the iteration time, the empty map's as `empty_us`,
// and `x_empty`, the ratio of the two (the marks should keep it at 2 or below).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "platform/headless/headless_runtime.h"
#include "platform/qt/map_tiles.h"
#include "platform/qt/tile_loader.h"
#include "platform/qt/widgets/map_widget.h"

namespace {

namespace tiles = platform::qt::tiles;
using platform::ui::Coordinate2D;
using platform::ui::CoordinateRegion;
using Clock = std::chrono::steady_clock;

const std::string kTemplate = "http://127.0.0.1:9/bench/{z}/{x}/{y}.png";
const CoordinateRegion kRegion{{48.2, 16.37}, {0.2, 0.2}};
const QSize kSize(320, 524);

// Never called: every tile the frames need is in memory.
class NoFetcher : public platform::BlockingFetcher {
  public:
    platform::FetchResult fetch(platform::WorkerContext&, const platform::FetchRequest&) override {
        return {};
    }
};

// A tile with some drawing on it, as map tiles have.
QImage tileImage(const tiles::TileKey& key) {
    QImage image(tiles::kTileSize, tiles::kTileSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(230, 226, 220));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 6));
    for (int i = 0; i < 6; ++i)
        painter.drawLine(0, 40 * i + key.x % 30, 256, 30 * i + key.y % 40);
    return image;
}

class PanningMap {
  public:
    explicit PanningMap(std::shared_ptr<tiles::TileMemoryCache> memory)
        : widget_(std::make_unique<tiles::TileLoader>(
              tiles::TileSource{kTemplate, "© Bench", {}, "Bench/1.0"}, std::move(memory),
              &fetcher_)) {
        widget_.resize(kSize);
        widget_.setRegion(kRegion);
        frame_.fill(Qt::black);
    }
    platform::qt::MapWidget& widget() { return widget_; }

    // Shifts the region by a few pixels' worth, back and forth, and draws a frame.
    double panOnce() {
        CoordinateRegion region = kRegion;
        region.center.longitude += (++count_ % 2 ? 1 : -1) * 0.002;
        const auto start = Clock::now();
        widget_.setRegion(region);
        widget_.render(&frame_);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

  private:
    NoFetcher fetcher_;
    platform::qt::MapWidget widget_;
    QImage frame_{kSize, QImage::Format_ARGB32_Premultiplied};
    int count_ = 0;
};

// A winding route through the region and pins scattered over it and around it.
platform::qt::MapMarks busyMarks() {
    platform::qt::MapMarks marks;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.0004, 0.0004);
    platform::qt::MapRoute route;
    route.color = QColor(0, 0, 255, 128);
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 1999.0;
        const Coordinate2D at{
            kRegion.center.latitude - 0.08 + 0.16 * t + 0.02 * std::sin(t * 40) + jitter(random),
            kRegion.center.longitude - 0.1 + 0.2 * t + jitter(random)};
        route.world.push_back(tiles::worldPoint(at));
    }
    QRectF bounds(route.world.front(), QSizeF());
    for (const auto& point : route.world)
        bounds = bounds.united(QRectF(point, QSizeF(1e-12, 1e-12)));
    route.bounds = bounds;
    marks.routes.push_back(std::move(route));
    std::uniform_real_distribution<double> spread(-0.2, 0.2);
    for (int i = 0; i < 100; ++i)
        marks.pins.push_back({tiles::worldPoint({kRegion.center.latitude + spread(random),
                                                 kRegion.center.longitude + spread(random)}),
                              static_cast<platform::ui::PinColor>(i % 3)});
    marks.callout = platform::qt::MapCallout{0, "GPS Fix 12 s", "Serial: 77\tSeen 3 s", {-5, 5}};
    return marks;
}

void BM_MapPanFrameWithRouteAndPins(benchmark::State& state) {
    platform::headless::HeadlessRuntime runtime;
    auto memory = std::make_shared<tiles::TileMemoryCache>(512);
    const auto camera = tiles::fitRegion(kRegion, QSizeF(kSize));
    const int level = static_cast<int>(std::lround(camera.zoom));
    const auto middle = tiles::tileAt(camera.center, level);
    for (int x = middle.x - 4; x <= middle.x + 4; ++x)
        for (int y = middle.y - 4; y <= middle.y + 4; ++y)
            memory->insert({level, x, y}, tileImage({level, x, y}));
    PanningMap empty(memory), marked(memory);
    marked.widget().setMarks(busyMarks());
    double markedSeconds = 0, emptySeconds = 0;
    for (auto _ : state) {
        const double seconds = marked.panOnce();
        state.SetIterationTime(seconds);
        markedSeconds += seconds;
        emptySeconds += empty.panOnce();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["empty_us"] = emptySeconds / runs * 1e6;
    state.counters["x_empty"] = markedSeconds / emptySeconds;
}
BENCHMARK(BM_MapPanFrameWithRouteAndPins)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
