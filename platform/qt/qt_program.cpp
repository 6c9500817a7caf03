#include "platform/qt/qt_program.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "platform/automation/automation_driver.h"
#include "platform/log.h"
#include "platform/qt/host_images.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_automation_host.h"

namespace platform::qt {
namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt aborts when its platform has no display; a script needs none.
bool choosePlatform(const char* program, bool scripted) {
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    if (scripted) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }
    std::cerr << program
              << ": no display ($DISPLAY and $WAYLAND_DISPLAY are empty); run a --script, or "
                 "set QT_QPA_PLATFORM=offscreen\n";
    return false;
}

int run(const char* program, const ProgramSettings& settings, const DelegateFactory& makeDelegate) {
    // Qt sees only the program's name: the command line is the program's own.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(program), nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    // Qt takes the user's locale for everything; numbers the app prints into URLs and
    // reads from answers keep the decimal point whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    QtRuntime runtime(settings.runtime);
    // Named, so that a packaged program is seen to use its own pictures, not a source tree's.
    logf("Images from %@", imagesDirectory().toStdString());
    ui::Application application(makeDelegate());
    const DeviceInfo& device = runtime.environment().device;
    HostWindow window(
        QSize(static_cast<int>(device.screenWidth), static_cast<int>(device.screenHeight)),
        QString::fromStdString(settings.windowTitle));
    if (settings.landscape)
        window.startInLandscape();
    window.reportShownTo(runtime.windowShown());
    window.present(application);
    window.show();
    application.launch();
    if (settings.script.empty())
        return QApplication::exec();
    QtAutomationHost host(window);
    automation::AutomationDriver driver(host, std::cout);
    if (auto result = driver.runScript(settings.script); !result.ok) {
        std::cerr << settings.script.string() << ": " << result.error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int runQtProgram(const char* program, const ProgramSettings& settings,
                 const DelegateFactory& makeDelegate) {
    if (!choosePlatform(program, !settings.script.empty()))
        return 2;
    try {
        return run(program, settings, makeDelegate);
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return 2;
    }
}

}  // namespace platform::qt
