// A user's journeys with recorded clips in the real app against the demo service: the listed
// clips copied to the phone after sign-in, a recording ordered from the menu, and what clip
// downloads that fail leave on the phone.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/wendle_process.h"

namespace {

using qt_testing::kSignInAsDemo;

// Holds the app on the menu, whose download queue works on, until the test ends it.
const std::string kStayOnTheMenu = kSignInAsDemo +
                                   "wait-for-change \"screen: MainMenuViewController\" 300\n"
                                   "quit\n";

// A guard against a hang only: the waits end as soon as the log shows what they wait for.
constexpr double kLongEnough = 90;

const char* const kStored = "File copied successfully to: ";

// The body of a GET of `url`; empty when it fails.
QByteArray get(const QString& url) {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    qt_testing::runUntil([&] { return reply->isFinished(); }, 30);
    return reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll()
                                                                           : QByteArray();
}

// The clip URLs the service lists for the "demo" account, in its order.
std::vector<std::string> listedClips(const qt_testing::DemoServiceProcess& service) {
    const QString answer = QString::fromUtf8(get(QString::fromStdString(service.baseURL()) +
                                                 "getVideos.php?username=demo&password=demo"));
    static const QRegularExpression url("<url>([^<]+)</url>");
    std::vector<std::string> urls;
    for (auto it = url.globalMatch(answer); it.hasNext();)
        urls.push_back(it.next().captured(1).toStdString());
    return urls;
}

// What a clip is called on the phone: its name on the server in lower case after a "_".
std::string localName(const std::string& url) {
    return "_" + QString::fromStdString(url.substr(url.rfind('/') + 1)).toLower().toStdString();
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class VideoJourneys : public ::testing::Test {
  protected:
    // Runs the app on the menu after sign-in until its log shows `part` `times` times, then
    // ends it. False when the program ended first or the guard ran out.
    bool runUntilLogged(const qt_testing::DemoServiceProcess& service, const std::string& part,
                        std::size_t times) {
        const auto wendle = qt_testing::startWendleScript(dir, service, kStayOnTheMenu);
        qt_testing::runUntil(
            [&] {
                log += wendle->readAllStandardError().toStdString();
                return count(log, part) >= times || wendle->state() == QProcess::NotRunning;
            },
            kLongEnough);
        wendle->kill();
        wendle->waitForFinished();
        log += wendle->readAllStandardError().toStdString();
        return count(log, part) >= times;
    }

    QString documents() const { return dir.filePath("data/Documents"); }

    // The clips stored under a name of their own; temporaries are hidden files.
    QStringList storedClips() const {
        return QDir(documents()).entryList({"*.mp4"}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    std::string log;
};

TEST_F(VideoJourneys, ListedClipsAreCopiedWholeUnderTheirLocalNames) {
    qt_testing::DemoServiceProcess service;
    const auto listed = listedClips(service);
    ASSERT_GE(listed.size(), 2u);
    ASSERT_TRUE(runUntilLogged(service, kStored, 2)) << log;

    const QStringList stored = storedClips();
    ASSERT_GE(stored.size(), 2) << log;
    for (const QString& name : stored) {
        SCOPED_TRACE(name.toStdString());
        std::string url;
        for (const std::string& candidate : listed)
            if (localName(candidate) == name.toStdString())
                url = candidate;
        ASSERT_FALSE(url.empty()) << "not a listed clip";
        QFile file(QDir(documents()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray served = get(QString::fromStdString(url));
        ASSERT_FALSE(served.isEmpty());
        EXPECT_TRUE(file.readAll() == served) << "differs from " << url;
        EXPECT_FALSE(QFile::exists(QDir(documents()).filePath("." + name + ".incoming")));
        EXPECT_NE(log.find(kStored + QDir(documents()).filePath(name).toStdString()),
                  std::string::npos)
            << log;
    }
}

TEST_F(VideoJourneys, RecordVideoOrdersAClip) {
    qt_testing::DemoServiceProcess service;
    const auto result = qt_testing::runWendleScript(dir, service,
                                                    kSignInAsDemo +
                                                        "tap \"Record Video\"\n"
                                                        "wait-for \"Request Issued!\" 30\n"
                                                        "dump\n"
                                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 1u) << result.out;
    EXPECT_NE(dumps[0].find("hud: Request Issued!"), std::string::npos) << dumps[0];
}

TEST_F(VideoJourneys, ARecordedMomentAppearsInTheMuxListWithItsFourCameras) {
    // The list refreshes itself while "Auto Update" is on; the moment takes a few seconds.
    ASSERT_TRUE(qt_testing::writeSettings(dir, "isAutoUpdate=true\n"));
    const qint64 started = QDateTime::currentSecsSinceEpoch() - 1;
    qt_testing::DemoServiceProcess service;
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    kSignInAsDemo +
                                        "tap \"Videos Mux\"\n"
                                        "wait-for \"screen: VideosListViewController\" 30\n"
                                        "wait-for \"label: \" 30\n"
                                        "dump\n"
                                        "back\n"
                                        "wait-for \"screen: MainMenuViewController\" 30\n"
                                        "tap \"Record Video\"\n"
                                        "wait-for \"Request Issued!\" 30\n"
                                        "tap \"Videos Mux\"\n"
                                        "wait-for \"screen: VideosListViewController\" 30\n"
                                        // Every seeded moment is older: the new one takes
                                        // the first row.
                                        "wait-for-change \"label: Delivery Van cam 4 \" 60\n"
                                        "dump\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    // The recorded moment's row, named by its camera 4 clip (UTC, to the minute).
    const qint64 recorded = service.newestClip("WDL7730021A", 4);
    ASSERT_GE(recorded, started);
    const std::string moment = "label: 4\nlabel: Delivery Van cam 4 " +
                               QDateTime::fromSecsSinceEpoch(recorded, QTimeZone::utc())
                                   .toString("yyyy-MM-dd HH:mm")
                                   .toStdString();
    EXPECT_EQ(dumps[0].find(moment), std::string::npos) << dumps[0];
    // Newest first: the four cameras of the new moment make the first row.
    EXPECT_NE(dumps[1].find("row 0: \n" + moment), std::string::npos) << dumps[1];
}

TEST_F(VideoJourneys, ADownloadedClipPlaysWithTheServiceStopped) {
    // The quiet refresh tells the script when the service has gone.
    ASSERT_TRUE(qt_testing::writeSettings(dir, "isAutoUpdate=true\n"));
    auto service = std::make_unique<qt_testing::DemoServiceProcess>();
    const auto listed = listedClips(*service);
    ASSERT_FALSE(listed.empty());
    const auto wendle =
        qt_testing::startWendleScript(dir, *service,
                                      kSignInAsDemo +
                                          "tap \"Videos\"\n"
                                          "wait-for \"screen: VideosListViewController\" 30\n"
                                          "wait-for \"notice: Network Error!\" 120\n"
                                          "tap-row 0\n"
                                          "wait-for \"screen: MPMoviePlayerViewController\" 30\n"
                                          "wait-for \"ready at 00:01\" 30\n"
                                          "dump\n"
                                          "quit\n");
    // The first listed clip is the first one copied; then the service stops.
    qt_testing::runUntil(
        [&] {
            log += wendle->readAllStandardError().toStdString();
            return count(log, kStored) >= 1 || wendle->state() == QProcess::NotRunning;
        },
        kLongEnough);
    ASSERT_EQ(count(log, kStored), 1u) << log;
    service.reset();
    qt_testing::runUntil([&] { return wendle->state() == QProcess::NotRunning; }, kLongEnough);
    const std::string out = wendle->readAllStandardOutput().toStdString();
    ASSERT_EQ(wendle->exitCode(), 0) << out << log << wendle->readAllStandardError().toStdString();
    const std::string local =
        QDir(documents()).filePath(QString::fromStdString(localName(listed[0]))).toStdString();
    EXPECT_NE(out.find("player moviePlayerView: file://" + local + " ready at 00:01"),
              std::string::npos)
        << out;
}

// A clip server that takes the request and never answers: the player waits for it without
// freezing the app, and Done leaves it at once.
TEST_F(VideoJourneys, AClipServerThatNeverAnswersLeavesTheAppFree) {
    qt_testing::DemoServiceProcess service({"--fault", "clip-silent"});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    kSignInAsDemo +
                                        "tap \"Videos\"\n"
                                        "wait-for \"screen: VideosListViewController\" 30\n"
                                        "wait-for \"label: \" 30\n"
                                        "tap-row 0\n"
                                        "wait-for \"screen: MPMoviePlayerViewController\" 30\n"
                                        "dump\n"
                                        "tap \"Done\"\n"
                                        "wait-for \"screen: VideosListViewController\" 5\n"
                                        "back\n"
                                        "wait-for \"screen: MainMenuViewController\" 5\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    // The clip was asked of its server, not played from a copy.
    EXPECT_NE(result.out.find("player moviePlayerView: http://"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(" ready at "), std::string::npos) << result.out;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each clip's first answer stops half way and the clip changes before its resume (the
// no-signal clip from then on): every clip stored is one version whole, never the first half
// of the one and the rest of the other.
TEST_F(VideoJourneys, AClipThatChangesBeforeItsResumeIsStoredAsOneVersionWhole) {
    ASSERT_TRUE(qt_testing::writeSettings(dir, "isAutoUpdate=true\n"));
    qt_testing::DemoServiceProcess service({"--fault", "clip-changes"});
    const auto listed = listedClips(service);
    ASSERT_GE(listed.size(), 4u);
    ASSERT_TRUE(runUntilLogged(service, kStored, 4)) << log;

    const QDir served(service.dataDirectory() + "/vid_ftp");
    const QByteArray versionB = fileBytes(served.filePath("sdcards/nosignal_ph.mp4"));
    ASSERT_FALSE(versionB.isEmpty());
    const QStringList stored = storedClips();
    ASSERT_GE(stored.size(), 4) << log;
    for (const QString& name : stored) {
        SCOPED_TRACE(name.toStdString());
        std::string url;
        for (const std::string& candidate : listed)
            if (localName(candidate) == name.toStdString())
                url = candidate;
        ASSERT_FALSE(url.empty()) << "not a listed clip";
        const QByteArray versionA =
            fileBytes(served.filePath(QString::fromStdString(url.substr(url.rfind('/') + 1))));
        ASSERT_FALSE(versionA.isEmpty());
        ASSERT_TRUE(versionA != versionB);
        const QByteArray copy = fileBytes(QDir(documents()).filePath(name));
        EXPECT_TRUE(copy == versionA || copy == versionB)
            << copy.size() << " bytes; A has " << versionA.size() << ", B " << versionB.size();
    }
}

struct ClipFault {
    const char* fault;
    // What the log says of each failed try.
    const char* failure;
};

class ClipFaults : public VideoJourneys, public ::testing::WithParamInterface<ClipFault> {};

// The first clip fails and the next is tried; none of their tries leaves a file under a
// clip's name.
TEST_P(ClipFaults, NothingIsStoredAndTheNextClipIsTried) {
    qt_testing::DemoServiceProcess service({"--fault", GetParam().fault});
    const auto listed = listedClips(service);
    ASSERT_GE(listed.size(), 2u);
    ASSERT_TRUE(runUntilLogged(
        service, "{ " + listed[1] + " } completed with error: " + GetParam().failure, 1))
        << log;
    EXPECT_NE(log.find("{ " + listed[0] + " } completed with error: " + GetParam().failure),
              std::string::npos)
        << log;
    EXPECT_EQ(storedClips().join(' ').toStdString(), "") << log;
    EXPECT_EQ(count(log, kStored), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(BothClipFaults, ClipFaults,
                         ::testing::Values(ClipFault{"clip-500", "HTTP status 500"},
                                           // The body stops half way, and its rest never comes.
                                           ClipFault{"clip-cut",
                                                     "The network connection was lost."}),
                         [](const ::testing::TestParamInfo<ClipFault>& info) {
                             return qt_testing::faultTestName(info.param.fault);
                         });

// The first clip asked for answers 500 for its first three tries: while it waits behind
// them, the others are stored.
TEST_F(VideoJourneys, AClipFailingForAWhileHoldsNoOtherBack) {
    qt_testing::DemoServiceProcess service({"--fault", "clip-500-once"});
    const auto listed = listedClips(service);
    ASSERT_GE(listed.size(), 3u);
    ASSERT_TRUE(runUntilLogged(service, kStored, 2)) << log;
    const auto failed = log.find("{ " + listed[0] + " } completed with error: HTTP status 500");
    ASSERT_NE(failed, std::string::npos) << log;
    EXPECT_LT(failed, log.find(kStored)) << log;
    EXPECT_EQ(
        log.find(
            kStored +
            QDir(documents()).filePath(QString::fromStdString(localName(listed[0]))).toStdString()),
        std::string::npos)
        << log;
}

// A folder where the first clip's copy would go: that clip is left out with the reason in
// the log, and the others are stored.
TEST_F(VideoJourneys, AClipWhoseNameIsTakenByAFolderHoldsNoOtherBack) {
    qt_testing::DemoServiceProcess service;
    const auto listed = listedClips(service);
    ASSERT_GE(listed.size(), 2u);
    const QString blocked = QString::fromStdString(localName(listed[0]));
    ASSERT_TRUE(QDir().mkpath(QDir(documents()).filePath(blocked + "/a folder")));
    ASSERT_TRUE(runUntilLogged(service, kStored, 1)) << log;
    EXPECT_NE(log.find("{ " + listed[0] + " } completed with error: the clip cannot be stored: "),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find(listed[0] + " is left out until the next sign-in: its local name is refused"),
        std::string::npos)
        << log;
    EXPECT_TRUE(QFileInfo(QDir(documents()).filePath(blocked)).isDir());
    EXPECT_FALSE(storedClips().isEmpty()) << log;
}

// After the service confirms "Delete all videos", no clip is left on the phone.
TEST_F(VideoJourneys, DeleteAllVideosLeavesNoClipOnThePhone) {
    qt_testing::DemoServiceProcess service;
    const auto listed = listedClips(service);
    ASSERT_FALSE(listed.empty());
    // Some clips on the phone; the next sign-in's queue downloads more while the list shows.
    ASSERT_TRUE(runUntilLogged(service, kStored, 2)) << log;
    ASSERT_GE(storedClips().size(), 2);

    const auto result = qt_testing::runWendleScript(
        dir, service,
        kSignInAsDemo +
            "tap \"Videos\"\n"
            "wait-for \"screen: VideosListViewController\" 30\n"
            "wait-for \"label: \" 30\n"
            "tap-id trashBtn\n"
            "wait-for \"Are you sure you want to delete all videos?\" 10\n"
            "tap \"Yes\"\n"
            "wait-for-change \"label: \" 30\n"
            "dump\n"
            "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_EQ(storedClips().join(' ').toStdString(), "") << result.err;
    EXPECT_TRUE(listedClips(service).empty());
}

}  // namespace
