#include "brands/headless_launcher.h"

#include "app/app_delegate.h"
#include "platform/headless/headless_program.h"
#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

int runHeadlessBrand(Brand brand, int argc, char** argv) {
    resources::registerLayouts();
    auto makeDelegate = [&brand](const platform::headless::ProgramOptions& options)
        -> std::unique_ptr<platform::ui::ApplicationDelegate> {
        if (auto url = options.values.find("service-url"); url != options.values.end())
            brand.serviceBaseURL = url->second;
        service::setBaseURL(brand.serviceBaseURL);
        return std::make_unique<AppDelegate>(brand);
    };
    return platform::headless::runHeadlessProgram(
        argc, argv, makeDelegate, "  --service-url URL   the web service's base URL\n");
}
