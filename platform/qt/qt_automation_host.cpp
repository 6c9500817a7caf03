/*
 * Carries out automation commands on a `HostWindow`. Waiting runs a local `QEventLoop` until a
 * single-shot timer quits it. Each command that acts on the window ends with the window's
 * `syncNow()`, directly or through `wait`. Keys go to the focused widget of that window, as found
 * by `keyTarget`.
 */
#include "platform/qt/qt_automation_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeySequence>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/automation/screen_dump.h"
#include "platform/qt/key_presses.h"

namespace platform::qt {

void QtAutomationHost::wait(double seconds) {
    QEventLoop loop;
    constexpr double kLongestWait = 24 * 3600;  // keeps the milliseconds within a timer's range
    // Negative times become 0, and times under half a millisecond round to 0. A wait of 0 still
    // runs the loop until the timer fires, which lets events already posted be handled.
    const auto ms = static_cast<int>(std::lround(std::clamp(seconds, 0.0, kLongestWait) * 1000));
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    window_.syncNow();
}

bool QtAutomationHost::screenshot(const std::string& path) {
    // The suffix check is case-sensitive, so ".TXT" gets a PNG.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
        std::ofstream file(path);
        file << automation::dumpScreen();
        // False when the file could not be opened or written.
        return static_cast<bool>(file.flush());
    }
    // A picture of a map shows its tiles: they come from workers, so give them a moment.
    constexpr double kLongestTileWait = 10;
    // Checks every 0.05 s for at most about 200 rounds. After that it takes the picture anyway,
    // with whatever tiles have loaded.
    for (double waited = 0; window_.isLoadingTiles() && waited < kLongestTileWait; waited += 0.05)
        wait(0.05);
    return window_.screenshot().save(QString::fromStdString(path), "PNG");
}

void QtAutomationHost::quit() {
    QCoreApplication::quit();
}

namespace {

// Keys go where the user's would: to the widget with the focus, else to the window.
QWidget* keyTarget(HostWindow& window) {
    QWidget* focused = QApplication::focusWidget();
    return focused != nullptr && focused->window() == &window ? focused : &window;
}

}  // namespace

std::optional<std::string> QtAutomationHost::pressKeys(const std::string& sequence) {
    const QKeySequence keys = QKeySequence::fromString(QString::fromStdString(sequence));
    // Only the first key is checked; an empty or unknown first key gives the hint text.
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
        return "not a key sequence (try \"Tab\", \"Shift+Tab\", \"Ctrl+Q\")";
    // The target is looked up again for each key, since a key such as Tab may move the focus. For
    // example, "Tab, Tab" goes to two different widgets.
    for (int i = 0; i < keys.count(); ++i) {
        pressKey(*keyTarget(window_), keys[i].key(), keys[i].keyboardModifiers());
        window_.syncNow();
    }
    return std::nullopt;
}

std::optional<std::string> QtAutomationHost::typeText(const std::string& text) {
    QWidget* target = keyTarget(window_);
    // Text is refused, not sent to the window, when no widget of the window has the focus.
    if (target == &window_)
        return "no field has the keyboard focus";
    typeKeys(*target, QString::fromStdString(text));
    window_.syncNow();
    return std::nullopt;
}

void QtAutomationHost::setMinimized(bool minimized) {
    if (minimized)
        window_.showMinimized();
    else
        window_.showNormal();
    // Lets the window's state change be handled before the command returns.
    wait(0);
}

}  // namespace platform::qt
