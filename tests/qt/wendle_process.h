#pragma once
// The wendle program run offscreen with a script against a demo service.

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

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

// Runs `script` with its data directory under `dir` (kept across runs in the same `dir`), in
// `environment`. `extraArguments` come last, so they override the service's ports (a
// service without a stream server gives none: name one there).
ProgramRun runWendleScript(
    const QTemporaryDir& dir, const DemoServiceProcess& service, const std::string& script,
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
    const QStringList& extraArguments = {});

}  // namespace qt_testing
