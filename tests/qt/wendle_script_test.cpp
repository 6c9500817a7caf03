// The wendle program driven by a script offscreen against the demo service: the dumps on
// standard output, the window's picture, and the exit status of a failing script.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

const QSize kPhone(320, 568);

using qt_testing::ProgramRun;

class WendleScriptTest : public ::testing::Test {
  protected:
    ProgramRun runScript(const std::string& script) {
        return qt_testing::runWendleScript(dir, service, script);
    }

    QTemporaryDir dir;
    qt_testing::DemoServiceProcess service;
};

TEST_F(WendleScriptTest, ScriptDumpsTheLoginScreenAndTakesItsPicture) {
    const std::string picture = dir.filePath("login.png").toStdString();
    const ProgramRun run = runScript(
        "wait-for \"screen: ViewController\" 30\n"
        "fill userNameTxtFld \"demo\"\n"
        "fill passwordTxtFld \"demo\"\n"
        "dump\n"
        "screenshot " +
        picture +
        "\n"
        "quit\n"
        "dump\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("screen: ViewController\n"), 0u) << run.out;
    EXPECT_NE(run.out.find("title: wendle login\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("field userNameTxtFld: demo\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("field passwordTxtFld: ****\n"), std::string::npos) << run.out;
    // Nothing runs after quit.
    EXPECT_EQ(run.out.find("screen:", 1), std::string::npos) << run.out;
    EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), kPhone);
}

TEST_F(WendleScriptTest, FailingCommandEndsTheRunWithItsLine) {
    const ProgramRun run =
        runScript("wait-for \"screen: ViewController\" 30\ntap-id noSuchButton\ndump\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(WendleScriptTest, WaitingForWhatNeverShowsFailsTheRun) {
    const ProgramRun run = runScript("wait-for \"screen: Nowhere\" 0.5\ndump\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("line 1: \"screen: Nowhere\" did not show within 0.5 seconds"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

// The tour of ./run: every screen it names is drawn and dumped.
TEST_F(WendleScriptTest, TourDrawsEveryScreen) {
    const std::string folder = dir.filePath("tour").toStdString();
    std::filesystem::create_directories(folder);
    std::ifstream tour(TOUR_SCRIPT);
    std::string script, line;
    int screenshots = 0;
    while (std::getline(tour, line)) {
        for (auto at = line.find("@DIR@"); at != std::string::npos; at = line.find("@DIR@"))
            line.replace(at, 5, folder);
        screenshots += line.rfind("screenshot ", 0) == 0;
        script += line + "\n";
    }
    // The tour ends on a push notice: alerts come often enough not to keep it waiting. Its
    // first live stream is dropped, to show Retry.
    qt_testing::DemoServiceProcess pushing({"--alert-every", "20", "--fault", "stream-drop-once"});
    const ProgramRun run =
        qt_testing::runWendleScript(dir, pushing, script, QProcessEnvironment::systemEnvironment(),
                                    {"--push-url", QString::fromStdString(pushing.baseURL())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        const std::string file = entry.path().string();
        if (entry.path().extension() == ".png") {
            // Steps on their side show the window dragged wider than tall.
            const bool landscape = file.find("landscape") != std::string::npos;
            EXPECT_EQ(QImage(QString::fromStdString(file)).size(),
                      landscape ? kPhone.transposed() : kPhone)
                << file;
        } else {
            std::ifstream dump(file);
            std::getline(dump, line);
            EXPECT_EQ(line.rfind("screen: ", 0), 0u) << file;
        }
    }
    EXPECT_EQ(files, screenshots);
}

}  // namespace
