/*
 * Launches the wendle and tessaro programs as child processes that run a script file offscreen
 * against a demo service, and collects their exit code and output. startScript writes the script
 * into the temporary directory, points the program at the directory's data folder and at the
 * service's URL and ports, and starts it without waiting. finish then waits for the process and
 * gathers its result. runWendleScript and runTessaroScript chain the two, while startWendleScript
 * hands the running process back to a test that watches it. Every start overwrites script.txt in
 * the given directory, so runs that share a directory share that file and its data folder.
 */
#include "tests/qt/wendle_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <fstream>

namespace qt_testing {

// Creates the data folder if it is missing and truncates any earlier settings file. The entries
// are written exactly as given after the section header. The result is the stream's state after
// flushing, so it is false when the file could not be opened or written.
bool writeSettings(const QTemporaryDir& dir, const std::string& entries) {
    QDir().mkpath(dir.filePath("data"));
    std::ofstream file(dir.filePath("data/settings.ini").toStdString());
    file << "[General]\n" << entries;
    return static_cast<bool>(file.flush());
}

namespace {

// The environment arrives by value, so setting the offscreen platform below changes only this copy
// and not the caller's.
std::unique_ptr<QProcess> startScript(const QString& program, const QTemporaryDir& dir,
                                      const DemoServiceProcess& service, const std::string& script,
                                      QProcessEnvironment environment,
                                      const QStringList& extraArguments) {
    const QString file = dir.filePath("script.txt");
    // The unnamed stream is destroyed at the end of this statement. That closes and flushes the
    // script before the program is started to read it.
    std::ofstream(file.toStdString()) << script;
    auto wendle = std::make_unique<QProcess>();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    wendle->setProcessEnvironment(environment);
    QStringList arguments{"--script",
                          file,
                          "--data-dir",
                          dir.filePath("data"),
                          "--service-url",
                          QString::fromStdString(service.baseURL()),
                          "--stream-host",
                          "127.0.0.1",
                          "--snapshot-port",
                          QString::number(service.snapshotPort()),
                          "--directions-url",
                          QString::fromStdString(service.baseURL()),
                          "--tile-url",
                          QString::fromStdString(service.baseURL()) + "tiles/{z}/{x}/{y}.png",
                          "--route-destination",
                          "48.1760,11.6306"};
    // A service without a stream server (stream-refused) has no port to give.
    if (service.streamPort() > 0)
        arguments << "--stream-port" << QString::number(service.streamPort());
    // The extra arguments are appended after every built option, so any option they repeat appears
    // later on the command line. start returns at once, and the process may still be starting.
    wendle->start(program, arguments << extraArguments);
    // The caller owns the process. Destroying the QProcess kills a program that is still running.
    return wendle;
}

// Waits at most 120'000 ms, which is two minutes. If the wait fails, the expectation records a
// test failure, and the exit code and whatever output was read so far are still returned.
ProgramRun finish(QProcess& program) {
    EXPECT_TRUE(program.waitForFinished(120'000));
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

}  // namespace

std::unique_ptr<QProcess> startWendleScript(const QTemporaryDir& dir,
                                            const DemoServiceProcess& service,
                                            const std::string& script,
                                            QProcessEnvironment environment,
                                            const QStringList& extraArguments) {
    // Runs the wendle binary with the caller's environment and extra arguments, unchanged apart
    // from the offscreen platform.
    return startScript(WENDLE_PATH, dir, service, script, std::move(environment), extraArguments);
}

ProgramRun runTessaroScript(const QTemporaryDir& dir, const DemoServiceProcess& service,
                            const std::string& script) {
    // Tessaro always gets the system environment and no extra arguments.
    const auto tessaro = startScript(TESSARO_PATH, dir, service, script,
                                     QProcessEnvironment::systemEnvironment(), {});
    // The process object lives until finish has read its output, and is destroyed on return.
    return finish(*tessaro);
}

ProgramRun runWendleScript(const QTemporaryDir& dir, const DemoServiceProcess& service,
                           const std::string& script, QProcessEnvironment environment,
                           const QStringList& extraArguments) {
    const auto wendle =
        startWendleScript(dir, service, script, std::move(environment), extraArguments);
    return finish(*wendle);
}

}  // namespace qt_testing
