#pragma once
// The wendle program run offscreen with a script against a demo service.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "tests/qt/demo_service_process.h"

namespace qt_testing {

// A script's first lines: sign in as the demo service's "demo" account and reach the menu.
inline const std::string kSignInAsDemo =
    "wait-for \"screen: ViewController\" 30\n"
    "fill userNameTxtFld \"demo\"\n"
    "fill passwordTxtFld \"demo\"\n"
    "tap \"Sign In\"\n"
    "wait-for \"screen: MainMenuViewController\" 30\n";

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The dumps a run printed, in order.
inline std::vector<std::string> dumpsOf(const std::string& out) {
    std::vector<std::string> dumps;
    for (std::size_t at = out.find("screen: "); at != std::string::npos;) {
        const std::size_t next = out.find("\nscreen: ", at);
        dumps.push_back(out.substr(at, next == std::string::npos ? next : next + 1 - at));
        at = next == std::string::npos ? next : next + 1;
    }
    return dumps;
}

// Runs `script` with its data directory under `dir` (kept across runs in the same `dir`), in
// `environment`. `extraArguments` come last, so they override the service's ports (a
// service without a stream server gives none: name one there).
ProgramRun runWendleScript(
    const QTemporaryDir& dir, const DemoServiceProcess& service, const std::string& script,
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
    const QStringList& extraArguments = {});

// The same with the tessaro program, the brand whose screens also turn to landscape.
ProgramRun runTessaroScript(const QTemporaryDir& dir, const DemoServiceProcess& service,
                            const std::string& script);

// The settings a user left before the run: `entries` ("key=value" lines) become the app's
// settings file under `dir`. False when it cannot be written.
bool writeSettings(const QTemporaryDir& dir, const std::string& entries);

// Starts `script` as runWendleScript does and returns while it runs, for a test that
// watches the program's log or files as they come; the program ends with the object.
std::unique_ptr<QProcess> startWendleScript(
    const QTemporaryDir& dir, const DemoServiceProcess& service, const std::string& script,
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
    const QStringList& extraArguments = {});

}  // namespace qt_testing
