#pragma once
// The Qt app offscreen in the benchmark's process, presented by its host window, against
// the demo service running as a program of its own on loopback: what the live view
// benchmarks run. The app is launched and its first screen up when the constructor returns.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/host_window.h"
#include "platform/qt/qt_runtime.h"
#include "platform/ui/application.h"
#include "streaming/four_streams_view_controller.h"
#include "tests/qt/demo_service_process.h"

namespace bench {

// The demo account's reporting van (its camera 3 is silent) and a device whose four
// cameras all send.
inline const std::string kVanSerial = "WDL7730021A";
inline const std::string kTruckSerial = "WDL7730022B";

class QtStreamApp {
  public:
    explicit QtStreamApp(const QStringList& serviceArguments);
    ~QtStreamApp();

    // Pushes the stream screen for `serial` over sockets (else HTTP) and returns it.
    FourStreamsViewController& openStream(const std::string& serial, bool sockets);
    // Pops the stream screen and lets its session close.
    void closeStream();

    platform::qt::HostWindow& window() { return *window_; }
    platform::qt::QtRuntime& runtime() { return *runtime_; }

  private:
    qt_testing::DemoServiceProcess service_;
    QTemporaryDir data_;
    std::unique_ptr<platform::qt::QtRuntime> runtime_;
    std::unique_ptr<platform::ui::Application> application_;
    std::unique_ptr<platform::qt::HostWindow> window_;
    std::shared_ptr<FourStreamsViewController> screen_;
};

// Runs the main thread's event loop for `ms`.
void runFor(int ms);
// The value at `fraction` (0 to 1) of `sorted`, 0 for none.
double percentile(const std::vector<double>& sorted, double fraction);
// The CPU time this process has used, in seconds.
double processCpuSeconds();
// The CPU time the calling thread has used, in seconds.
double threadCpuSeconds();

}  // namespace bench
