// One update pass of the Qt host after one label changed, in a screen of 200 nodes and in
// one of 10, measured side by side (interleaved) in the same run, each after a turn of the
// event loop (not timed). The pass should cost about the same in both: it touches what
// changed, not the whole tree. Offscreen.
//
// Reported: the pass in the large tree as the iteration time, the small tree's figure as
// `small_tree_us`, and `x_small_tree`, the ratio of the two.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "platform/headless/headless_runtime.h"
#include "platform/qt/host_window.h"
#include "platform/ui/application.h"

namespace {

using namespace platform::ui;
using Clock = std::chrono::steady_clock;

constexpr int kGroupSize = 10;  // a container and nine labels

// A screen of `nodes` views (a multiple of ten): containers of nine labels each.
class TreeScreen : public ViewController {
  public:
    explicit TreeScreen(int nodes) : ViewController(""), nodes_(nodes) {}
    std::string screenName() const override { return "TreeScreen"; }

    std::shared_ptr<View> loadView() override {
        auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
        root->setBackgroundColor(Color::white());
        for (int group = 0; group < nodes_ / kGroupSize; ++group) {
            auto box = std::make_shared<View>(Rect{0, group * 20.0, 320, 20});
            for (int i = 1; i < kGroupSize; ++i) {
                auto label = std::make_shared<Label>(Rect{i * 30.0, 0, 30, 20});
                label->setText("label " + std::to_string(i));
                box->addSubview(label);
                changing = label;
            }
            root->addSubview(box);
        }
        return root;
    }

    std::shared_ptr<Label> changing;  // the last label made

  private:
    int nodes_;
};

class Delegate : public ApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions&) override { return true; }
    Window* window() const override { return window_.get(); }
    std::unique_ptr<Window> window_;
};

// A host window presenting a screen of `nodes` views, synced once.
class Presented {
  public:
    explicit Presented(int nodes) : screen_(std::make_shared<TreeScreen>(nodes)) {
        delegate_->window_ = std::make_unique<Window>(Rect{0, 0, 320, 568});
        delegate_->window_->setRootViewController(screen_);
        delegate_->window_->makeKeyAndVisible();
        host_.present(application_);
        host_.syncNow();
    }

    // Changes the label, then brings the widgets in line; returns the seconds of that pass.
    double changeOnce() {
        // A turn of the event loop first, as in the app; each pass starts as cold.
        QCoreApplication::processEvents();
        screen_->changing->setText(++count_ % 2 ? "odd" : "even");
        const auto start = Clock::now();
        host_.syncNow();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

  private:
    Delegate* delegate_ = new Delegate;
    Application application_{std::unique_ptr<ApplicationDelegate>(delegate_)};
    std::shared_ptr<TreeScreen> screen_;
    platform::qt::HostWindow host_{QSize(320, 568), "Tracker"};
    int count_ = 0;
};

void BM_UpdatePassOneChangedLabel(benchmark::State& state) {
    platform::headless::HeadlessRuntime runtime;
    Presented large(200), small(10);
    double largeSeconds = 0, smallSeconds = 0;
    for (auto _ : state) {
        const double seconds = large.changeOnce();
        state.SetIterationTime(seconds);
        largeSeconds += seconds;
        smallSeconds += small.changeOnce();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["small_tree_us"] = smallSeconds / runs * 1e6;
    state.counters["x_small_tree"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_UpdatePassOneChangedLabel)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
