#include "platform/headless/headless_program.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "platform/automation/automation_driver.h"
#include "platform/headless/headless_host.h"

namespace platform::headless {
namespace {

// Time the launch gets before the script starts, and the whole run without a script.
constexpr double kLaunchSettle = 0.1;
constexpr double kRunWithoutScript = 3.0;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int run(const ProgramSettings& settings, const DelegateFactory& makeDelegate) {
    std::unique_ptr<std::FILE, FileCloser> logFile;
    if (!settings.logFile.empty()) {
        logFile.reset(std::fopen(settings.logFile.c_str(), "w"));
        if (!logFile) {
            std::cerr << "cannot write the log file " << settings.logFile.string() << '\n';
            return 2;
        }
    }
    HeadlessRuntime runtime(settings.runtime);
    runtime.log().setEcho(logFile.get());
    int status = 0;
    {
        ui::Application application(makeDelegate());
        application.launch();
        runtime.advance(kLaunchSettle);
        HeadlessHost host(runtime);
        automation::AutomationDriver driver(host, std::cout);
        if (settings.script.empty()) {
            runtime.advance(kRunWithoutScript);
            std::cout << driver.dump();
        } else if (auto result = driver.runScript(settings.script); !result.ok) {
            std::cerr << settings.script.string() << ": " << result.error << '\n';
            status = 1;
        }
    }
    runtime.log().setEcho(nullptr);
    return status;
}

}  // namespace

int runHeadlessProgram(const char* program, const ProgramSettings& settings,
                       const DelegateFactory& makeDelegate) {
    try {
        return run(settings, makeDelegate);
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return 2;
    }
}

}  // namespace platform::headless
