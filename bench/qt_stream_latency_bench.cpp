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

#include <algorithm>
#include <vector>

#include "bench/qt_bench_main.h"
#include "bench/qt_stream_app.h"

namespace {

constexpr int kStreamMs = 10'000;

// argument 1: socket stream; 0: snapshot polls.
void BM_StreamMainThreadTasks(benchmark::State& state) {
    const bool sockets = state.range(0) == 1;
    state.SetLabel(sockets ? "socket stream" : "snapshot polls");
    bench::QtStreamApp app({"--fps", "30"});

    std::vector<double> tasks;
    double pictures = 0;
    for (auto _ : state) {
        tasks.clear();
        bench::timeMainThreadTasks([&tasks](double seconds) { tasks.push_back(seconds); });
        auto& screen = app.openStream(bench::kVanSerial, sockets);
        bench::runFor(kStreamMs);
        bench::timeMainThreadTasks({});
        pictures += static_cast<double>(screen.streamStatistics().frames_successful);
        app.closeStream();
        state.SetIterationTime(kStreamMs / 1000.0);
    }
    std::sort(tasks.begin(), tasks.end());
    state.counters["p50_ms"] = bench::percentile(tasks, 0.50) * 1e3;
    state.counters["p99_ms"] = bench::percentile(tasks, 0.99) * 1e3;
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
