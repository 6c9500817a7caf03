/*
 * Starts the demo service and points a copy of the brand at it on loopback, then builds the
 * runtime, application and host window in that order and launches. The constructor returns only
 * once the application has a window. openStream and closeStream push and pop the stream screen
 * through the shared delegate's navigation controller, and screen_ keeps the screen alive between
 * the two calls.
 */
#include "bench/qt_stream_app.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/app_delegate.h"
#include "brands/brands.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

namespace bench {

// service_ is the first member and data_ is built before this body runs, so the ports, the URL and
// the data folder already exist here.
QtStreamApp::QtStreamApp(const QStringList& serviceArguments) : service_(serviceArguments) {
    Brand brand = wendleBrand();
    brand.serviceBaseURL = brand.directionsBaseURL = service_.baseURL();
    brand.streamHost = "127.0.0.1";
    brand.streamPort = service_.streamPort();
    brand.snapshotPort = service_.snapshotPort();
    resources::registerLayouts();
    service::setBaseURL(brand.serviceBaseURL);
    runtime_ = std::make_unique<platform::qt::QtRuntime>(platform::qt::RuntimeOptions{
        .dataDirectory = data_.path().toStdString(),
        .keychainService = "tracker-bench",
        .serviceURL = brand.serviceBaseURL,
        .tileURLTemplate = brand.serviceBaseURL + "tiles/{z}/{x}/{y}.png"});
    application_ =
        std::make_unique<platform::ui::Application>(std::make_unique<AppDelegate>(brand));
    window_ = std::make_unique<platform::qt::HostWindow>(QSize(320, 568), "Wendle");
    window_->reportShownTo(runtime_->windowShown());
    window_->present(*application_);
    window_->show();
    application_->launch();
    // Events are delivered, waiting whenever none are queued, until the application reports a
    // window. The further half second lets the work the first screen queued run.
    while (application_->window() == nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    runFor(500);
}

QtStreamApp::~QtStreamApp() {
    // An open stream screen is popped while the runtime still exists. Then the window goes before
    // the application it presents, and the application before the runtime.
    if (screen_)
        closeStream();
    window_.reset();
    application_.reset();
    runtime_.reset();
}

FourStreamsViewController& QtStreamApp::openStream(const std::string& serial, bool sockets) {
    screen_ = std::make_shared<FourStreamsViewController>("FourStreamsViewController");
    screen_->BBBKID = serial;
    screen_->bSockets = sockets;
    AppDelegate::shared()->iDNavCntrlr()->pushViewController(screen_, false);
    return *screen_;
}

void QtStreamApp::closeStream() {
    AppDelegate::shared()->iDNavCntrlr()->popViewControllerAnimated(false);
    screen_.reset();
    runFor(200);
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty())
        return 0;
    // Nearest rank. With 10 values, 0.99 gives ceil(9.9) = 10, the last value, and 0.5 gives the
    // fifth. A fraction of 0 gives rank 0, which is clamped to 1, the first value.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

double processCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

}  // namespace bench
