/*
 * Drives Qt's event loop from test code, either until a condition holds or a deadline passes, or
 * for a fixed time.
 */
#include "tests/qt/event_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace qt_testing {

bool runUntil(const std::function<bool()>& done, double limitSeconds) {
    QDeadlineTimer deadline(static_cast<qint64>(limitSeconds * 1000));
    // The 50 ms cap wakes the loop to check done again even when no event arrives. The final
    // done() reports the state at the deadline.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace qt_testing
