/*
 * Starts a brand's app on the headless runtime: it reads the command line and returns that status
 * at once after help, version or a wrong command line. Otherwise it registers the layouts and runs
 * the headless program with the tablet flag, log file, script and a delegate factory.
 */
#include "brands/headless_launcher.h"

#include "app/app_delegate.h"
#include "brands/brand_options.h"
#include "platform/headless/headless_program.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

int runHeadlessBrand(Brand brand, int argc, char** argv) {
    auto read = readCommandLine(brand, ProgramRuntime::Headless, argc, argv);
    if (const int* status = std::get_if<int>(&read))
        return *status;
    const auto& options = std::get<BrandOptions>(read);
    resources::registerLayouts();
    const platform::headless::ProgramSettings settings{.runtime = {.tablet = options.tablet},
                                                       .logFile = options.logFile,
                                                       .script = options.script};
    // The factory holds `options` by reference into the local `read`, so it must run before this
    // function returns; it sets the service's base URL before building the delegate.
    return platform::headless::runHeadlessProgram(programName(argc, argv), settings, [&options] {
        service::setBaseURL(options.brand.serviceBaseURL);
        return std::make_unique<AppDelegate>(options.brand);
    });
}
