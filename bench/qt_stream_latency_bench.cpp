// How long the main thread stays busy at a time while the stream screen shows four cameras:
// the Qt app (offscreen, presented by its host window) against the demo service running as
// a program of its own on loopback at 30 pictures/s. After launch, the stream screen is
// pushed for the demo van and runs 10 s; every event the main thread's loop delivers is
// timed (bench/qt_bench_main.h), the task, whatever it is: run loop tasks, posted
// pictures, host updates, painting.
//
// Reported as counters, in ms: `p50_ms`, `p99_ms`, `max_ms` of those tasks (goals: p99 <= 16,
// about one frame of a 60 Hz screen; max <= 50), with `tasks`, `tasks_over_16ms` and
// `pictures_per_s` (pictures the slots accepted: the stream did run). Once for the socket
// stream, once for the snapshot polls (HTTP mode).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench/qt_bench_main.h"
#include "brands/brands.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_runtime.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"
#include "streaming/four_streams_view_controller.h"
#include "tests/qt/demo_service_process.h"

namespace {

constexpr int kStreamMs = 10'000;
const std::string kVanSerial = "WDL7730021A";  // the demo account's reporting van
const QSize kPhone(320, 568);

// Runs the main thread's event loop for `ms`.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// argument 1: socket stream; 0: snapshot polls.
void BM_StreamMainThreadTasks(benchmark::State& state) {
    const bool sockets = state.range(0) == 1;
    state.SetLabel(sockets ? "socket stream" : "snapshot polls");
    qt_testing::DemoServiceProcess service({"--fps", "30"});
    Brand brand = wendleBrand();
    brand.serviceBaseURL = brand.directionsBaseURL = service.baseURL();
    brand.streamHost = "127.0.0.1";
    brand.streamPort = service.streamPort();
    brand.snapshotPort = service.snapshotPort();
    resources::registerLayouts();
    service::setBaseURL(brand.serviceBaseURL);

    QTemporaryDir data;
    platform::qt::QtRuntime runtime(
        {.dataDirectory = data.path().toStdString(),
         .keychainService = "tracker-bench",
         .serviceURL = brand.serviceBaseURL,
         .tileURLTemplate = brand.serviceBaseURL + "tiles/{z}/{x}/{y}.png"});
    platform::ui::Application application(std::make_unique<AppDelegate>(brand));
    platform::qt::HostWindow window(kPhone, "Wendle");
    window.present(application);
    window.show();
    application.launch();
    while (application.window() == nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    runFor(500);

    std::vector<double> tasks;
    double pictures = 0;
    for (auto _ : state) {
        tasks.clear();
        bench::timeMainThreadTasks([&tasks](double seconds) { tasks.push_back(seconds); });
        auto screen = std::make_shared<FourStreamsViewController>("FourStreamsViewController");
        screen->BBBKID = kVanSerial;
        screen->bSockets = sockets;
        AppDelegate::shared()->iDNavCntrlr()->pushViewController(screen, false);
        runFor(kStreamMs);
        bench::timeMainThreadTasks({});
        pictures += static_cast<double>(screen->streamStatistics().frames_successful);
        AppDelegate::shared()->iDNavCntrlr()->popViewControllerAnimated(false);
        screen.reset();
        runFor(200);
        state.SetIterationTime(kStreamMs / 1000.0);
    }
    std::sort(tasks.begin(), tasks.end());
    state.counters["p50_ms"] = percentile(tasks, 0.50) * 1e3;
    state.counters["p99_ms"] = percentile(tasks, 0.99) * 1e3;
    state.counters["max_ms"] = tasks.empty() ? 0 : tasks.back() * 1e3;
    state.counters["tasks"] = static_cast<double>(tasks.size());
    state.counters["tasks_over_16ms"] =
        static_cast<double>(tasks.end() - std::upper_bound(tasks.begin(), tasks.end(), 0.016));
    state.counters["pictures_per_s"] =
        pictures / (static_cast<double>(state.iterations()) * kStreamMs / 1000.0);
}
BENCHMARK(BM_StreamMainThreadTasks)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
