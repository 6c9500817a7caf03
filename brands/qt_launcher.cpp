#include "brands/qt_launcher.h"

#include <iostream>

#include "app/app_delegate.h"
#include "brands/qt_options.h"
#include "platform/qt/qt_program.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

int runQtBrand(Brand brand, int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "tracker";
    auto parsed = parseQtBrandOptions(brand, argc, argv);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << program << ": " << *error << " (try --help)\n";
        return 2;
    }
    const auto& options = std::get<QtBrandOptions>(parsed);
    if (options.help) {
        std::cout << qtBrandUsage(program, brand);
        return 0;
    }
    resources::registerLayouts();
    return platform::qt::runQtProgram(program, options.program, [&options] {
        service::setBaseURL(options.brand.serviceBaseURL);
        return std::make_unique<AppDelegate>(options.brand);
    });
}
