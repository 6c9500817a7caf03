// A user's journeys through the live stream in the real app against the demo service: the
// default device over sockets, the only device over HTTP, the device choice, what the
// stream screen makes of each fault of the frame stream, how its wait ends when the stream
// server never gets going or stalls, Retry after a dropped session or a restarted service,
// one camera large, and pictures shown as they come.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/loopback_http_server.h"
#include "tests/qt/wendle_process.h"

namespace {

const std::string kVan = "WDL7730021A";

std::string signInAs(const std::string& user) {
    return "wait-for \"screen: ViewController\" 30\n"
           "fill userNameTxtFld \"" +
           user + "\"\nfill passwordTxtFld \"" + user +
           "\"\n"
           "tap \"Sign In\"\n"
           "wait-for \"screen: MainMenuViewController\" 30\n";
}

const std::string kStreamOverSockets =
    "tap \"Stream over Sockets\"\n"
    "wait-for \"screen: FourStreamsViewController\" 30\n";

// The info panel's server line tells the modes apart: the stream server's host with its
// fixed port in socket mode, the web service in HTTP mode.
const std::string kSocketServer = "Server:\t127.0.0.1:8080";
const std::string kHttpServer = "Server:\thttp://127.0.0.1:";

const std::string kLeaveTheStream =
    "back\n"
    "wait-for \"screen: MainMenuViewController\" 10\n";

using qt_testing::dumpsOf;

enum class Pane { Missing, Empty, Picture, Placeholder };

const char* paneName(Pane pane) {
    switch (pane) {
        case Pane::Missing:
            return "missing";
        case Pane::Empty:
            return "empty";
        case Pane::Picture:
            return "picture";
        case Pane::Placeholder:
            return "placeholder";
    }
    return "?";
}

// What camera pane `camera` (1 to 4) shows in `dump`.
Pane paneIn(const std::string& dump, int camera) {
    static const QRegularExpression line(
        R"(^image mCameraView(\d): (\d+)x(\d+)( noSignal\.png)?( #\d+)?$)",
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromStdString(dump)); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(1).toInt() != camera)
            continue;
        if (!match.captured(4).isEmpty())
            return Pane::Placeholder;
        return match.captured(2).toInt() > 0 && match.captured(3).toInt() > 0 ? Pane::Picture
                                                                              : Pane::Empty;
    }
    return Pane::Missing;
}

std::vector<std::string> panesIn(const std::string& dump) {
    std::vector<std::string> panes;
    for (int camera = 1; camera <= 4; ++camera)
        panes.push_back(paneName(paneIn(dump, camera)));
    return panes;
}

// A figure of the info panels in `dump`, the highest when two show (the figures only grow);
// 0 without one (a panel leaves out what is 0).
int figureIn(const std::string& dump, const char* label) {
    const QRegularExpression figure(QString(label) + R"(: \t(\d+))");
    int highest = 0;
    for (auto it = figure.globalMatch(QString::fromStdString(dump)); it.hasNext();)
        highest = std::max(highest, it.next().captured(1).toInt());
    return highest;
}

// The pictures taken as new.
int framesIn(const std::string& dump) {
    return figureIn(dump, "Frames");
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class StreamJourneys : public ::testing::Test {
  protected:
    // The user chose `serial` as the default device before.
    void setDefaultDevice(const std::string& serial) {
        ASSERT_TRUE(qt_testing::writeSettings(dir, "BBBK=" + serial + "\n"));
    }

    std::string settings() const { return readFile(dir.filePath("data/settings.ini")); }

    QTemporaryDir dir;
};

TEST_F(StreamJourneys, TheDefaultVanStreamsLiveOverSocketsWithItsSilentCameraOnThePlaceholder) {
    qt_testing::DemoServiceProcess service;
    setDefaultDevice(kVan);
    // Two info panels a few seconds apart: the count of new pictures grows in between.
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    signInAs("demo") + kStreamOverSockets +
                                        "wait-for \"image mCameraView3: 320x240 noSignal.png\" 30\n"
                                        "tap \"info\"\n"
                                        "wait-for \"hud: Connected\" 10\n"
                                        "dump\n"
                                        "wait-for-change \"hud: Connected\" 10\n"
                                        "tap \"info\"\n"
                                        "wait-for \"hud: Connected\" 10\n"
                                        "dump\n" +
                                        kLeaveTheStream + "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    for (const std::string& dump : dumps) {
        EXPECT_TRUE(has(dump, kSocketServer)) << dump;
        EXPECT_EQ(panesIn(dump),
                  (std::vector<std::string>{"picture", "picture", "placeholder", "picture"}))
            << dump;
        // A live feed keeps every picture young.
        EXPECT_FALSE(has(dump, "label: stale")) << dump;
    }
    EXPECT_GT(framesIn(dumps[0]), 0) << dumps[0];
    EXPECT_GT(framesIn(dumps[1]), framesIn(dumps[0])) << dumps[1];
    EXPECT_TRUE(has(settings(), "BBBK=" + kVan)) << settings();
}

TEST_F(StreamJourneys, SolosOnlyCarStreamsOverHttpAndBecomesTheDefaultForSockets) {
    qt_testing::DemoServiceProcess service;
    // Socket mode asked for, but the only device opens in HTTP mode; from then on it is
    // the default device, and the next request honours socket mode.
    const auto result = qt_testing::runWendleScript(dir, service,
                                                    signInAs("solo") + kStreamOverSockets +
                                                        "wait-for-change \"mCameraView4: 0x0\" 30\n"
                                                        "tap \"info\"\n"
                                                        "wait-for \"hud: \" 10\n"
                                                        "dump\n" +
                                                        kLeaveTheStream + kStreamOverSockets +
                                                        "tap \"info\"\n"
                                                        "wait-for \"hud: \" 10\n"
                                                        "dump\n" +
                                                        kLeaveTheStream + "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    EXPECT_TRUE(has(dumps[0], kHttpServer)) << dumps[0];
    EXPECT_EQ(panesIn(dumps[0]),
              (std::vector<std::string>{"picture", "picture", "picture", "picture"}))
        << dumps[0];
    EXPECT_TRUE(has(dumps[1], kSocketServer)) << dumps[1];
    EXPECT_TRUE(has(settings(), "BBBK=WDL8810045D")) << settings();
}

TEST_F(StreamJourneys, DemoWithoutADefaultPicksTheTruckWhichStreamsOverHttp) {
    const QString accessLog = dir.filePath("access.log");
    qt_testing::DemoServiceProcess service({"--access-log", accessLog});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    signInAs("demo") +
                                        "tap \"Stream over Sockets\"\n"
                                        "wait-for \"picker devices_picker:\" 30\n"
                                        "dump\n"
                                        "pick devices_picker 1\n"
                                        "wait-for \"screen: FourStreamsViewController\" 30\n"
                                        "wait-for-change \"mCameraView4: 0x0\" 30\n"
                                        "tap \"info\"\n"
                                        "wait-for \"hud: \" 10\n"
                                        "dump\n" +
                                        kLeaveTheStream + "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    EXPECT_TRUE(
        has(dumps[0], "picker devices_picker: Delivery Van | Service Truck | Trailer North"))
        << dumps[0];
    EXPECT_TRUE(has(dumps[1], kHttpServer)) << dumps[1];
    EXPECT_EQ(panesIn(dumps[1]),
              (std::vector<std::string>{"picture", "picture", "picture", "picture"}))
        << dumps[1];
    const std::string log = readFile(accessLog);
    EXPECT_TRUE(has(log, "SNAPSHOT GET /WDL7730022B/camera4.jpeg")) << log;
    EXPECT_FALSE(has(log, kVan + "/camera")) << log;
    EXPECT_FALSE(has(log, "STREAM ")) << log;
    EXPECT_TRUE(has(settings(), "BBBK=WDL7730022B")) << settings();
}

using qt_testing::RefusingPort;

struct FaultCase {
    const char* fault;
    // The overlay's text once the stream is under way.
    const char* overlay;
    // What shows the panes' final state; "" when nothing ever comes.
    const char* settled;
    std::vector<std::string> panes;
    bool connected;
    bool newPictures;
    // Bytes thrown away: frames came and were refused.
    bool refusedBytes;
    // Pictures that stopped coming are marked with their age.
    bool staleMarks;
};

class StreamFaults : public StreamJourneys, public ::testing::WithParamInterface<FaultCase> {};

// The van over sockets, whatever the stream server does wrong: the app keeps going and the
// user can leave the screen. Camera 3 of the van sends nothing.
TEST_P(StreamFaults, TheScreenShowsWhatGotThroughAndTheUserCanLeave) {
    const FaultCase& c = GetParam();
    qt_testing::DemoServiceProcess service({"--fault", c.fault});
    RefusingPort refusing;
    QStringList extra;
    if (service.streamPort() == 0) {
        ASSERT_GT(refusing.port(), 0);
        extra << "--stream-port" << QString::number(refusing.port());
    }
    setDefaultDevice(kVan);
    std::string script =
        signInAs("demo") + kStreamOverSockets + "wait-for \"hud: " + c.overlay + "\" 20\n";
    if (*c.settled != '\0')
        script += "wait-for \"" + std::string(c.settled) + "\" 20\n";
    // The panel is the screen's overlay, so a stream still waiting for its first picture
    // ends it with "Receiving.." at its next frame; either way its line changes, and
    // more of the stream has come by the second panel.
    script +=
        "tap \"info\"\n"
        "wait-for \"| Server:\" 10\n"
        "wait-for-change \"| Server:\" 10\n"
        "tap \"info\"\n"
        "wait-for \"| Server:\" 10\n"
        "dump\n" +
        kLeaveTheStream + "dump\nquit\n";
    const auto result = qt_testing::runWendleScript(
        dir, service, script, QProcessEnvironment::systemEnvironment(), extra);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    const std::string& screen = dumps[0];
    EXPECT_EQ(panesIn(screen), c.panes) << screen;
    EXPECT_EQ(has(screen, "\\nConnection: \t"), c.connected) << screen;
    EXPECT_EQ(framesIn(screen) > 0, c.newPictures) << screen;
    EXPECT_EQ(has(screen, "Errors: \t"), c.refusedBytes) << screen;
    EXPECT_EQ(has(screen, "label: stale"), c.staleMarks) << screen;
    EXPECT_TRUE(has(dumps[1], "screen: MainMenuViewController")) << dumps[1];
}

const std::vector<std::string> kNothing{"empty", "empty", "empty", "empty"};
const std::vector<std::string> kPlaceholders{"placeholder", "placeholder", "placeholder",
                                             "placeholder"};

const std::vector<FaultCase> kFaultCases{
    // Nothing to connect to: a read error at once.
    {"stream-refused", "Connection Error!", "mCameraView4: 320x240 noSignal.png", kPlaceholders,
     false, false, false, false},
    // Each 12 bytes read are taken as a prefix and refused: the server never seems to
    // answer.
    {"stream-bad-magic", "Sending..", "", kNothing, true, false, true, false},
    // The server answered, but with nothing the app can take for a frame.
    {"stream-length-199", "Receiving..", "", kNothing, true, false, true, false},
    {"stream-length-300000", "Receiving..", "", kNothing, true, false, true, false},
    {"stream-length-past-payload", "Receiving..", "", kNothing, true, false, true, false},
    {"stream-negative-length", "Receiving..", "", kNothing, true, false, true, false},
    {"stream-bad-header", "Receiving..", "", kNothing, true, false, true, false},
    // Whole frames without a picture: every camera goes silent.
    {"stream-zero-lengths", "Receiving..", "mCameraView4: 320x240 noSignal.png", kPlaceholders,
     true, false, false, false},
    // One frame, then an orderly end: its pictures stay, growing old.
    {"stream-cut-frame",
     "Receiving..",
     "label: stale",
     {"picture", "picture", "empty", "picture"},
     true,
     true,
     false,
     true},
    // Slow bytes still make whole frames.
    {"stream-byte-at-a-time",
     "Receiving..",
     "mCameraView3: 320x240 noSignal.png",
     {"picture", "picture", "placeholder", "picture"},
     true,
     true,
     false,
     false},
    // A first picture with Huffman tables of its own, then none: each decodes on its own
    // bytes, so the pictures keep coming and none grows old.
    {"stream-no-huffman-tables",
     "Receiving..",
     "mCameraView3: 320x240 noSignal.png",
     {"picture", "picture", "placeholder", "picture"},
     true,
     true,
     false,
     false},
    // One frame, then a reset: a read error. "Receiving.." has ended the overlay by then,
    // so "Connection Error!" finds none to show on.
    {"stream-reset-mid-frame", "Receiving..", "mCameraView4: 320x240 noSignal.png", kPlaceholders,
     true, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(EveryStreamFault, StreamFaults, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return qt_testing::faultTestName(info.param.fault);
                         });

struct WaitCase {
    const char* fault;
    // What shows within 12 s of the stream screen's opening.
    const char* shown;
};

class StreamWaits : public StreamJourneys, public ::testing::WithParamInterface<WaitCase> {};

// A stream server that never gets going, or stops in the middle of a frame, does not keep
// the user waiting: within 12 s the screen says so, and Back leads to a menu that works.
TEST_P(StreamWaits, EndWithinTwelveSecondsAndTheUserGoesBack) {
    const WaitCase& c = GetParam();
    qt_testing::DemoServiceProcess service({"--fault", c.fault});
    setDefaultDevice(kVan);
    const auto result = qt_testing::runWendleScript(
        dir, service,
        signInAs("demo") + kStreamOverSockets + "wait-for \"" + c.shown + "\" 12\n" +
            "wait-for \"image mCameraView4: 320x240 noSignal.png\" 5\n"
            "dump\n" +
            kLeaveTheStream +
            "tap \"Settings\"\n"
            "wait-for \"screen: SettingsViewController\" 10\n"
            "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 1u) << result.out;
    EXPECT_EQ(panesIn(dumps[0]), kPlaceholders) << dumps[0];
}

const std::vector<WaitCase> kWaitCases{
    {"stream-silent", "hud: Connection Error!"},
    {"stream-close-early", "hud: Connection Error!"},
    {"stream-http", "hud: Connection Error!"},
    {"stream-bad-magic", "hud: Connection Error!"},
    {"stream-length-300000", "hud: Connection Error!"},
    // Pictures came: the panes tell of the end.
    {"stream-stall", "image mCameraView1: 320x240 noSignal.png"},
};

INSTANTIATE_TEST_SUITE_P(NeverGoingOrStalled, StreamWaits, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                             return qt_testing::faultTestName(info.param.fault);
                         });

// The van's panes while it streams: its camera 3 sends nothing, so that pane is empty or,
// after a second, on the placeholder.
std::vector<std::string> liveVanPanesIn(const std::string& dump) {
    auto panes = panesIn(dump);
    if (panes[2] == "empty" || panes[2] == "placeholder")
        panes[2] = "silent";
    return panes;
}
const std::vector<std::string> kLiveVan{"picture", "picture", "silent", "picture"};

// Retry, then the first pane's line changes as a new picture comes (the pane kept its last
// picture or the placeholder until then).
const std::string kLivePicturesAgain =
    "tap \"Retry\"\n"
    "wait-for-change \"image mCameraView1:\" 20\n"
    "tap \"info\"\n"
    "wait-for \"hud: Connected\" 10\n"
    "dump\n";

// The first session is reset after 2 s: the panes show the placeholder and Retry shows; one
// tap brings the live pictures back in every camera that sends.
TEST_F(StreamJourneys, ADroppedSessionComesBackLiveWithOneTapOnRetry) {
    qt_testing::DemoServiceProcess service({"--fault", "stream-drop-once"});
    setDefaultDevice(kVan);
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    signInAs("demo") + kStreamOverSockets +
                                        "wait-for \"image mCameraView1: 640x480 #\" 20\n"
                                        "wait-for \"item: Retry\" 20\n"
                                        "wait-for \"image mCameraView1: 320x240 noSignal.png\" 5\n"
                                        "dump\n" +
                                        kLivePicturesAgain + kLeaveTheStream + "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    EXPECT_EQ(panesIn(dumps[0]), kPlaceholders) << dumps[0];
    EXPECT_EQ(liveVanPanesIn(dumps[1]), kLiveVan) << dumps[1];
    EXPECT_FALSE(has(dumps[1], "item: Retry")) << dumps[1];
    EXPECT_GT(framesIn(dumps[1]), 0) << dumps[1];
}

// The service stops in the middle of a live stream and comes back on the same ports: the
// panes keep their last pictures, Retry shows, and a tap once the service is back brings
// the pictures back.
TEST_F(StreamJourneys, AfterTheServiceRestartsRetryBringsThePicturesBack) {
    qt_testing::DemoServiceProcess service;
    setDefaultDevice(kVan);
    const QString back = dir.filePath("service-back");
    auto wendle = qt_testing::startWendleScript(
        dir, service,
        signInAs("demo") + kStreamOverSockets +
            "wait-for \"image mCameraView4: 640x480 #\" 20\n"
            "dump\n"
            "wait-for \"item: Retry\" 30\n"
            "wait-for-file \"" +
            back.toStdString() + "\" 60\n" + kLivePicturesAgain + kLeaveTheStream + "quit\n");
    std::string out;
    while (!has(out, "screen: FourStreamsViewController") && wendle->waitForReadyRead(60'000))
        out += wendle->readAllStandardOutput().toStdString();
    ASSERT_TRUE(has(out, "screen: FourStreamsViewController")) << out;
    service.restart();
    QFile(back).open(QIODevice::WriteOnly);
    ASSERT_TRUE(wendle->waitForFinished(60'000));
    out += wendle->readAllStandardOutput().toStdString();
    ASSERT_EQ(wendle->exitCode(), 0) << wendle->readAllStandardError().toStdString() << out;
    const auto dumps = dumpsOf(out);
    ASSERT_EQ(dumps.size(), 2u) << out;
    EXPECT_EQ(liveVanPanesIn(dumps[1]), kLiveVan) << dumps[1];
    EXPECT_GT(framesIn(dumps[1]), 0) << dumps[1];
}

// A double tap on camera 2 shows it alone; another shows the four panes again.
TEST_F(StreamJourneys, OneCameraLargeAndBackToFour) {
    qt_testing::DemoServiceProcess service;
    setDefaultDevice(kVan);
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    signInAs("demo") + kStreamOverSockets +
                                        "wait-for \"image mCameraView2: 640x480 #\" 20\n"
                                        "double-tap mCameraView2\n"
                                        "wait-for \"label: Camera 2\" 5\n"
                                        "dump\n"
                                        "double-tap mCameraView2\n"
                                        "dump\n" +
                                        kLeaveTheStream + "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    EXPECT_EQ(panesIn(dumps[0]),
              (std::vector<std::string>{"missing", "picture", "missing", "missing"}))
        << dumps[0];
    EXPECT_FALSE(has(dumps[1], "Camera 2")) << dumps[1];
    EXPECT_EQ(liveVanPanesIn(dumps[1]), kLiveVan) << dumps[1];
}

// "Smooth live view" on: a camera sending 30 pictures a second changes its pane at least 10
// times a second.
TEST_F(StreamJourneys, SmoothLiveViewMovesThePictureAtLeastTenTimesASecond) {
    qt_testing::DemoServiceProcess service({"--fps", "30"});
    setDefaultDevice(kVan);
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    signInAs("demo") +
                                        "tap \"Settings\"\n"
                                        "wait-for \"screen: SettingsViewController\" 10\n"
                                        "tap \"Smooth live view\"\n"
                                        "wait-for \"switch smoothLiveViewSwitch: on\" 5\n"
                                        "back\n"
                                        "wait-for \"screen: MainMenuViewController\" 10\n" +
                                        kStreamOverSockets +
                                        "wait-for \"image mCameraView1: 640x480 #\" 20\n"
                                        "wait-for-pictures mCameraView1 20 2\n" +
                                        kLeaveTheStream + "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err << result.out;
}

}  // namespace

namespace {

// A fault the service learns is a case above before it goes untried.
TEST(StreamFaultCases, CoverEveryStreamFaultOfTheService) {
    QProcess help;
    help.start(DEMO_SERVICE_PATH, {"--help"});
    ASSERT_TRUE(help.waitForFinished(30'000));
    const QString text =
        QString::fromUtf8(help.readAllStandardOutput() + help.readAllStandardError());
    // The fault names stand alone on their lines.
    static const QRegularExpression name(R"(^\s+(stream-[a-z0-9-]+)$)",
                                         QRegularExpression::MultilineOption);
    QStringList listed;
    for (auto it = name.globalMatch(text); it.hasNext();)
        listed << it.next().captured(1);
    listed.removeDuplicates();
    QStringList tried;
    for (const FaultCase& c : kFaultCases)
        tried << c.fault;
    for (const WaitCase& c : kWaitCases)
        tried << c.fault;
    // Tried by the Retry journey above.
    tried << "stream-drop-once";
    tried.removeDuplicates();
    listed.sort();
    tried.sort();
    EXPECT_EQ(tried.join(' ').toStdString(), listed.join(' ').toStdString()) << text.toStdString();
}

}  // namespace
