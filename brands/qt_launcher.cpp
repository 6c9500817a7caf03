/*
 * Starts a brand's app in a Qt window: it reads the command line and returns that status at once
 * after help, version or a wrong command line. Otherwise it registers the layouts, names the
 * desktop entry from the brand's app id, and runs the Qt program.
 */
#include "brands/qt_launcher.h"

#include <QGuiApplication>

#include "app/app_delegate.h"
#include "brands/qt_options.h"
#include "platform/qt/qt_program.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

int runQtBrand(Brand brand, int argc, char** argv) {
    auto read = readCommandLine(brand, ProgramRuntime::Qt, argc, argv);
    if (const int* status = std::get_if<int>(&read))
        return *status;
    const auto& options = std::get<BrandOptions>(read);
    resources::registerLayouts();
    // Wayland's app_id: the desktop entry that names the window and gives its icon.
    QGuiApplication::setDesktopFileName(QString::fromStdString(brand.appId));
    // The factory holds `options` by reference into the local `read`, so it must run before this
    // call returns; it sets the service URL before making the delegate.
    return platform::qt::runQtProgram(programName(argc, argv), qtProgramSettings(options),
                                      [&options] {
                                          service::setBaseURL(options.brand.serviceBaseURL);
                                          return std::make_unique<AppDelegate>(options.brand);
                                      });
}
