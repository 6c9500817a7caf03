// The videos list in the Qt app (offscreen, presented by its host window) while its clips
// download, against the demo service on loopback: its clips come slowly (clip-slow, ten
// pieces 0.4 s apart) and an alert every second records a moment of four more, so the queue
// fills to its 20 clips and each download moves on in steps of a tenth.
//
// BM_DownloadStateUpdates, for 20 s of downloads with the list shown: main-thread tasks
// `p99_ms` (goal <= 16) and `max_ms`; `state_changes`, the clip state changes the list was
// told of; and `nodes_per_change`, the views marked for the host's update pass per change:
// a change should touch the one state label of its row, not the list.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/main_menu_view_controller.h"
#include "bench/qt_bench_main.h"
#include "bench/qt_stream_app.h"
#include "platform/ui/change_tracker.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_record.h"
#include "video/clip_events.h"

namespace {

constexpr int kFillMs = 12'000;  // the alerts' moments are listed and offered
constexpr int kMeasureMs = 20'000;

void BM_DownloadStateUpdates(benchmark::State& state) {
    bench::QtStreamApp app({"--fault", "clip-slow", "--alert-every", "1"});
    SessionRecord::current()->loggedUserName = "demo";
    SessionRecord::current()->loggedPassword = "demo";
    SessionRecord::current()->isAutoUpdate = true;  // the menu's list fetch, every 10 s
    auto* stack = AppDelegate::shared()->iDNavCntrlr();
    auto menu = std::make_shared<MainMenuViewController>("MainMenuViewController");
    stack->pushViewController(menu, false);
    bench::runFor(kFillMs);
    menu->openVideosList(false);
    bench::runFor(2000);

    for (auto _ : state) {
        int changes = 0, nodes = 0;
        auto changed = std::make_shared<video::ClipEvents::Listener>(
            [&changes](const std::string&) { ++changes; });
        video::ClipEvents::listen(changed);
        auto marked = std::make_shared<platform::ui::ChangeListener>([&nodes] { ++nodes; });
        platform::ui::ChangeQueue::listen(marked);
        std::vector<double> tasks;
        bench::timeMainThreadTasks([&tasks](double seconds) { tasks.push_back(seconds); });
        bench::runFor(kMeasureMs);
        bench::timeMainThreadTasks({});
        std::sort(tasks.begin(), tasks.end());
        state.SetIterationTime(kMeasureMs / 1e3);
        state.counters["p99_ms"] = bench::percentile(tasks, 0.99) * 1e3;
        state.counters["max_ms"] = tasks.empty() ? 0 : tasks.back() * 1e3;
        state.counters["state_changes"] = changes;
        state.counters["nodes_per_change"] = changes == 0 ? 0 : double(nodes) / changes;
        state.counters["queued"] = double(menu->downloadQueue->files_todownload.size());
    }
}
BENCHMARK(BM_DownloadStateUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
