#include "platform/headless/headless_program.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "platform/automation/automation_driver.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_runtime.h"

namespace platform::headless {
namespace {

// Time the launch gets before the script starts, and the whole run without a script.
constexpr double kLaunchSettle = 0.1;
constexpr double kRunWithoutScript = 3.0;

void printUsage(const char* program, std::string_view optionsHelp) {
    std::cout << "usage: " << program << " [options]\n"
              << "  --script FILE     run the automation script FILE\n"
              << "                    (without one: run 3 seconds and print the screen)\n"
              << "  --log-file FILE   also write the log to FILE\n"
              << "  --tablet          run as a tablet instead of a phone\n"
              << "  --help            print this help\n"
              << optionsHelp;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int run(const ProgramOptions& options, const DelegateFactory& makeDelegate) {
    std::unique_ptr<std::FILE, FileCloser> logFile;
    if (!options.logFile.empty()) {
        logFile.reset(std::fopen(options.logFile.c_str(), "w"));
        if (!logFile) {
            std::cerr << "cannot write the log file " << options.logFile << '\n';
            return 2;
        }
    }
    HeadlessRuntime runtime(RuntimeOptions{.tablet = options.tablet});
    runtime.log().setEcho(logFile.get());
    int status = 0;
    {
        ui::Application application(makeDelegate(options));
        application.launch();
        runtime.advance(kLaunchSettle);
        HeadlessHost host(runtime);
        automation::AutomationDriver driver(host, std::cout);
        if (options.script.empty()) {
            runtime.advance(kRunWithoutScript);
            std::cout << driver.dump();
        } else if (auto result = driver.runScript(options.script); !result.ok) {
            std::cerr << options.script << ": " << result.error << '\n';
            status = 1;
        }
    }
    runtime.log().setEcho(nullptr);
    return status;
}

}  // namespace

std::variant<ProgramOptions, std::string> parseProgramOptions(int argc, char** argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
            return "unexpected argument " + arg;
        std::string name = arg.substr(2);
        std::string value;
        bool hasValue = false;
        if (auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        } else if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") {
            value = argv[++i];
            hasValue = true;
        }
        if (name == "help" || name == "tablet") {
            if (hasValue)
                return "--" + name + " takes no value";
            (name == "help" ? options.help : options.tablet) = true;
        } else if (name == "script" || name == "log-file") {
            if (!hasValue || value.empty())
                return "--" + name + " needs a file name";
            (name == "script" ? options.script : options.logFile) = value;
        } else {
            options.values[name] = value;
        }
    }
    return options;
}

int runHeadlessProgram(int argc, char** argv, const DelegateFactory& makeDelegate,
                       std::string_view optionsHelp) {
    const char* program = argc > 0 ? argv[0] : "tracker";
    auto parsed = parseProgramOptions(argc, argv);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << program << ": " << *error << " (try --help)\n";
        return 2;
    }
    const auto& options = std::get<ProgramOptions>(parsed);
    if (options.help) {
        printUsage(program, optionsHelp);
        return 0;
    }
    try {
        return run(options, makeDelegate);
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return 2;
    }
}

}  // namespace platform::headless
