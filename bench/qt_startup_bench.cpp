// Start-up of the Qt app to its first drawn window, not counting the 2-second launch wait:
// the runtime, the application and the host window made and the launch started, then,
// once the wait is over, the login screen built and the window drawn. Offscreen.
//
// Baseline, measured in the same run: a plain widget window of the same size with one
// label, made and drawn. The ratio says what the app's start-up costs beyond Qt's own.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <memory>

#include "app/app_delegate.h"
#include "brands/brands.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_runtime.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLaunchWait = 2.0;  // the app's launch picture time
const QSize kPhone(320, 568);

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// One start of the app; returns its seconds outside the launch wait.
double startOnce() {
    QTemporaryDir data;
    const auto start = Clock::now();
    platform::qt::QtRuntime runtime({.dataDirectory = data.path().toStdString(),
                                     .keychainService = "tracker-bench",
                                     .serviceURL = "http://127.0.0.1:9/"});
    platform::ui::Application application(std::make_unique<AppDelegate>(wendleBrand()));
    platform::qt::HostWindow window(kPhone, "Wendle");
    window.present(application);
    window.show();
    // Due just before the delegate's end of the wait, so it marks where the wait ends.
    Clock::time_point waitOver;
    runtime.runLoop().schedule(kLaunchWait, [&] { waitOver = Clock::now(); });
    application.launch();
    const auto launched = Clock::now();
    while (application.window() == nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    window.syncNow();
    benchmark::DoNotOptimize(window.screenshot());
    return secondsBetween(start, launched) + secondsBetween(waitOver, Clock::now());
}

double plainWindowOnce() {
    const auto start = Clock::now();
    QWidget window;
    window.resize(kPhone);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("wendle login"));
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grab().toImage());
    return secondsBetween(start, Clock::now());
}

void BM_StartupToFirstDrawnWindow(benchmark::State& state) {
    resources::registerLayouts();
    service::setBaseURL("http://127.0.0.1:9/");
    double app = 0, plain = 0;
    for (auto _ : state) {
        const double seconds = startOnce();
        state.SetIterationTime(seconds);
        app += seconds;
        plain += plainWindowOnce();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["plain_window_ms"] = plain / runs * 1000;
    state.counters["x_plain_window"] = app / plain;
}
BENCHMARK(BM_StartupToFirstDrawnWindow)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
