// Clips a user can follow, in the real app against the demo service: a recording ordered
// with "Auto Update" off arrives on the phone and says so, and the videos list shows each
// clip's download as it goes, over a slow link.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

using qt_testing::kSignInAsDemo;

// The demo account's reporting unit, whose cameras record what is ordered.
constexpr const char* kVan = "WDL7730021A";

TEST(ClipFollowJourneys, ARecordingOrderedWithoutAutoUpdateArrivesOnThePhone) {
    QTemporaryDir dir;
    ASSERT_TRUE(qt_testing::writeSettings(dir, "isAutoUpdate=false\n"));
    qt_testing::DemoServiceProcess service;
    const auto result = qt_testing::runWendleScript(dir, service,
                                                    kSignInAsDemo +
                                                        "tap \"Record Video\"\n"
                                                        "wait-for \"Request Issued!\" 30\n"
                                                        "wait-for \"notice: Recording ready\" 90\n"
                                                        "dump\n"
                                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 1u) << result.out;
    EXPECT_NE(dumps[0].find(std::string("notice: Recording ready: ") + kVan + " "),
              std::string::npos)
        << dumps[0];

    // The new moment's four clips are in the documents folder.
    const QDir documents(dir.filePath("data/Documents"));
    for (int cam = 1; cam <= 4; ++cam) {
        const qint64 recorded = service.newestClip(kVan, cam);
        ASSERT_GT(recorded, 0) << cam;
        const QString name =
            QString("_%1_%2_%3.mp4").arg(QString(kVan).toLower()).arg(cam).arg(recorded);
        EXPECT_TRUE(documents.exists(name)) << name.toStdString() << "\n" << result.err;
    }
}

TEST(ClipFollowJourneys, TheVideosListShowsEachDownloadGoingAndStored) {
    QTemporaryDir dir;
    qt_testing::DemoServiceProcess service({"--fault", "clip-slow"});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    kSignInAsDemo +
                                        "tap \"Videos\"\n"
                                        "wait-for \"screen: VideosListViewController\" 30\n"
                                        "wait-for \"label: downloading\" 60\n"
                                        "dump\n"
                                        "wait-for \"label: stored\" 60\n"
                                        "dump\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    // One clip on its way, the others waiting their turn.
    EXPECT_NE(dumps[0].find("label: waiting"), std::string::npos) << dumps[0];
    EXPECT_EQ(dumps[0].find("label: stored"), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[1].find("label: stored"), std::string::npos) << dumps[1];
}

}  // namespace
