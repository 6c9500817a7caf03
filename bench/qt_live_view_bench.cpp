// The live view's pictures in the Qt app (offscreen, presented by its host window) against
// the demo service on loopback at 30 pictures/s a camera, over the socket stream:
//
// BM_PictureLatency: from the moment the stream's worker has read a frame's last byte to the
// moment a picture of it is drawn in the window, for 10 s of the van's stream (three
// cameras send). Counters in ms: `p50_ms`, `p95_ms`, `max_ms` of the pictures drawn (goal
// with "Smooth live view": p95 <= 50, max <= 100; without, the 0.6 s display pass bounds
// them), and `drawn_per_s`.
//
// BM_SmoothLiveViewCost: "Smooth live view" on, four cameras of 640x480 pictures: the
// process's CPU time per second of streaming (`app_cpu_ms_per_s`) against the CPU time a
// plain libjpeg-turbo decode of the same number of such pictures takes in the same run
// (`decode_cpu_ms_per_s`); goal: `cpu_ratio` <= 1.5. Of the process's time, the main
// thread's (`main_thread_cpu_ms_per_s`). Main-thread tasks `p99_ms` (goal <= 16)
// and `max_ms` (goal <= 50).
//
// BM_MinimizedCost: the same stream shown, then with the window minimized: the process's
// CPU per second in each (`shown_cpu_ms_per_s`, `minimized_cpu_ms_per_s`); goal:
// `minimized_ratio` <= 0.25.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/qt_bench_main.h"
#include "bench/qt_stream_app.h"
#include "platform/picture_timing.h"
#include "session/session_record.h"
#include "tools/demo-service/camera_pictures.h"

namespace {

constexpr int kStreamMs = 10'000;
constexpr int kPicturesPerSecond = 30;
// The steady stream: past the connection and the notice that shows for its first 3 s.
constexpr int kSettleMs = 4000;

// Pairs each picture's read moment with its first drawing.
class LatencyProbe : public platform::PictureTimingProbe {
  public:
    void pictureRead(const void* pixels, Clock::time_point readAt) override {
        std::lock_guard lock(mutex_);
        reads_[pixels] = readAt;
    }
    void pictureDrawn(const void* pixels) override {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        const auto read = reads_.find(pixels);
        if (read == reads_.end())
            return;
        latencies_.push_back(std::chrono::duration<double>(now - read->second).count());
        reads_.erase(read);
    }
    std::vector<double> sortedLatencies() {
        std::lock_guard lock(mutex_);
        std::vector<double> sorted = latencies_;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

  private:
    std::mutex mutex_;
    std::map<const void*, Clock::time_point> reads_;
    std::vector<double> latencies_;
};

void setSmoothLiveView(bool on) {
    SessionRecord::current()->isSmoothLiveView = on;
}

// argument 1: "Smooth live view" on; 0: off.
void BM_PictureLatency(benchmark::State& state) {
    const bool smooth = state.range(0) == 1;
    state.SetLabel(smooth ? "smooth live view" : "display pass");
    bench::QtStreamApp app({"--fps", QString::number(kPicturesPerSecond)});
    setSmoothLiveView(smooth);
    LatencyProbe probe;
    for (auto _ : state) {
        platform::setPictureTimingProbe(&probe);
        app.openStream(bench::kVanSerial, true);
        bench::runFor(kStreamMs);
        app.closeStream();
        platform::setPictureTimingProbe(nullptr);
        state.SetIterationTime(kStreamMs / 1000.0);
    }
    const std::vector<double> latencies = probe.sortedLatencies();
    state.counters["p50_ms"] = bench::percentile(latencies, 0.50) * 1e3;
    state.counters["p95_ms"] = bench::percentile(latencies, 0.95) * 1e3;
    state.counters["max_ms"] = latencies.empty() ? 0 : latencies.back() * 1e3;
    state.counters["drawn_per_s"] =
        double(latencies.size()) / (double(state.iterations()) * kStreamMs / 1000.0);
}
BENCHMARK(BM_PictureLatency)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// libjpeg-turbo decoding pictures like the stream's plainly: one handle, one buffer, whole,
// to 32-bit pixels as the app does.
class PlainDecode {
  public:
    PlainDecode() : decoder_(tjInitDecompress()), pixels_(640 * 480 * 4) {
        demo::PictureSettings settings;
        settings.width = 640;
        settings.height = 480;
        demo::CameraPictures camera(settings);
        for (int n = 0; n < kPicturesPerSecond; ++n)
            pictures_.push_back(camera.picture(bench::kTruckSerial, 1 + n % 4, 1000.0 + n * 0.033));
    }
    ~PlainDecode() { tjDestroy(decoder_); }
    PlainDecode(const PlainDecode&) = delete;
    PlainDecode& operator=(const PlainDecode&) = delete;

    // The CPU seconds one picture takes, over `count` of them.
    double cpuSecondsPerPicture(int count) {
        const double start = bench::processCpuSeconds();
        for (int n = 0; n < count; ++n) {
            const std::string& jpeg = pictures_[std::size_t(n) % pictures_.size()];
            tjDecompress2(decoder_, reinterpret_cast<const unsigned char*>(jpeg.data()),
                          static_cast<unsigned long>(jpeg.size()), pixels_.data(), 640, 0, 480,
                          TJPF_BGRX, 0);
        }
        return (bench::processCpuSeconds() - start) / count;
    }

  private:
    tjhandle decoder_;
    std::vector<unsigned char> pixels_;
    std::vector<std::string> pictures_;
};

void BM_SmoothLiveViewCost(benchmark::State& state) {
    bench::QtStreamApp app({"--fps", QString::number(kPicturesPerSecond), "--size", "640x480"});
    setSmoothLiveView(true);
    std::vector<double> tasks;
    double appCpu = 0;
    double mainThreadCpu = 0;
    double decodeCpu = 0;
    double pictures = 0;
    PlainDecode plain;
    // The plain decode is timed just before and after each stream, so both see the machine
    // alike.
    constexpr int kPlainPictures = 300;
    for (auto _ : state) {
        const double plainBefore = plain.cpuSecondsPerPicture(kPlainPictures);
        auto& screen = app.openStream(bench::kTruckSerial, true);
        bench::runFor(kSettleMs);
        bench::timeMainThreadTasks([&tasks](double seconds) { tasks.push_back(seconds); });
        const double before = bench::processCpuSeconds();
        const double mainBefore = bench::threadCpuSeconds();
        const auto taken = screen.streamStatistics().frames_successful;
        bench::runFor(kStreamMs);
        appCpu += bench::processCpuSeconds() - before;
        mainThreadCpu += bench::threadCpuSeconds() - mainBefore;
        const auto streamed = double(screen.streamStatistics().frames_successful - taken);
        pictures += streamed;
        bench::timeMainThreadTasks({});
        app.closeStream();
        const double plainAfter = plain.cpuSecondsPerPicture(kPlainPictures);
        decodeCpu += streamed * (plainBefore + plainAfter) / 2;
        state.SetIterationTime(kStreamMs / 1000.0);
    }
    const double seconds = double(state.iterations()) * kStreamMs / 1000.0;
    std::sort(tasks.begin(), tasks.end());
    state.counters["app_cpu_ms_per_s"] = appCpu / seconds * 1e3;
    state.counters["main_thread_cpu_ms_per_s"] = mainThreadCpu / seconds * 1e3;
    state.counters["decode_cpu_ms_per_s"] = decodeCpu / seconds * 1e3;
    state.counters["cpu_ratio"] = decodeCpu > 0 ? appCpu / decodeCpu : 0;
    state.counters["pictures_per_s"] = pictures / seconds;
    state.counters["p99_ms"] = bench::percentile(tasks, 0.99) * 1e3;
    state.counters["max_ms"] = tasks.empty() ? 0 : tasks.back() * 1e3;
}
BENCHMARK(BM_SmoothLiveViewCost)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_MinimizedCost(benchmark::State& state) {
    bench::QtStreamApp app({"--fps", QString::number(kPicturesPerSecond), "--size", "640x480"});
    setSmoothLiveView(true);
    double shownCpu = 0;
    double minimizedCpu = 0;
    for (auto _ : state) {
        app.openStream(bench::kTruckSerial, true);
        bench::runFor(kSettleMs);
        double before = bench::processCpuSeconds();
        bench::runFor(kStreamMs);
        shownCpu += bench::processCpuSeconds() - before;
        app.window().showMinimized();
        bench::runFor(500);
        before = bench::processCpuSeconds();
        bench::runFor(kStreamMs);
        minimizedCpu += bench::processCpuSeconds() - before;
        app.window().showNormal();
        app.closeStream();
        state.SetIterationTime(2.0 * kStreamMs / 1000.0);
    }
    const double seconds = double(state.iterations()) * kStreamMs / 1000.0;
    state.counters["shown_cpu_ms_per_s"] = shownCpu / seconds * 1e3;
    state.counters["minimized_cpu_ms_per_s"] = minimizedCpu / seconds * 1e3;
    state.counters["minimized_ratio"] = shownCpu > 0 ? minimizedCpu / shownCpu : 0;
}
BENCHMARK(BM_MinimizedCost)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
