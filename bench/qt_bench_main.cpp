// The entry of the benchmarks that run the Qt host: an offscreen application around them.

#include "bench/qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

std::function<void(double)> taskObserver;

// Times the outermost deliveries on the main thread while an observer is set.
class BenchApplication : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!taskObserver || depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth_;
        const auto start = std::chrono::steady_clock::now();
        const bool result = QApplication::notify(receiver, event);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        --depth_;
        if (taskObserver)
            taskObserver(seconds.count());
        return result;
    }

  private:
    int depth_ = 0;
};

}  // namespace

namespace bench {

void timeMainThreadTasks(std::function<void(double seconds)> observer) {
    taskObserver = std::move(observer);
}

}  // namespace bench

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
