#include "platform/qt/qt_automation_host.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/automation/screen_dump.h"

namespace platform::qt {

void QtAutomationHost::wait(double seconds) {
    QEventLoop loop;
    constexpr double kLongestWait = 24 * 3600;  // keeps the milliseconds within a timer's range
    const auto ms = static_cast<int>(std::lround(std::clamp(seconds, 0.0, kLongestWait) * 1000));
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    window_.syncNow();
}

bool QtAutomationHost::screenshot(const std::string& path) {
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
        std::ofstream file(path);
        file << automation::dumpScreen();
        return static_cast<bool>(file.flush());
    }
    // A picture of a map shows its tiles: they come from workers, so give them a moment.
    constexpr double kLongestTileWait = 10;
    for (double waited = 0; window_.isLoadingTiles() && waited < kLongestTileWait; waited += 0.05)
        wait(0.05);
    return window_.screenshot().save(QString::fromStdString(path), "PNG");
}

void QtAutomationHost::quit() {
    QCoreApplication::quit();
}

void QtAutomationHost::setMinimized(bool minimized) {
    if (minimized)
        window_.showMinimized();
    else
        window_.showNormal();
    wait(0);
}

}  // namespace platform::qt
