// A user's journeys through the alerts in the real app against the demo service: each
// account's alerts as its data file seeds them, a new alert after a refresh, an alert's
// details and map, and the clips the service recorded with an alert it raised.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/wendle_process.h"
#include "video/videos_data.h"

namespace {

std::string signInAs(const std::string& user) {
    return "wait-for \"screen: ViewController\" 30\n"
           "fill userNameTxtFld \"" +
           user + "\"\nfill passwordTxtFld \"" + user +
           "\"\n"
           "tap \"Sign In\"\n"
           "wait-for \"screen: MainMenuViewController\" 30\n";
}

const std::string kOpenTheAlerts =
    "tap \"Alerts\"\n"
    "wait-for \"screen: AlertsViewController\" 30\n"
    "wait-for \"notice: Updated\" 30\n";

// An alert as the data file seeds it, with what its device says of it.
struct SeededAlert {
    std::string typeId;
    std::string typeTitle;
    std::string deviceTitle;
    std::string deviceType;
    std::string level;
    double minutesAgo = 0;
    double latitude = 0;  // the device's position in the file
    double longitude = 0;
};

QJsonObject demoData() {
    QFile file(DEMO_DATA_FILE);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << DEMO_DATA_FILE;
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The account's alerts, newest first, as the list shows them.
std::vector<SeededAlert> seededAlerts(const std::string& user) {
    const QJsonObject data = demoData();
    std::vector<SeededAlert> alerts;
    for (const QJsonValue& accountValue : data["accounts"].toArray()) {
        const QJsonObject account = accountValue.toObject();
        if (account["name"].toString().toStdString() != user)
            continue;
        for (const QJsonValue& alertValue : account["alerts"].toArray()) {
            const QJsonObject alert = alertValue.toObject();
            SeededAlert seeded;
            seeded.typeId = alert["type"].toString().toStdString();
            seeded.level = alert["level"].toString().toStdString();
            seeded.minutesAgo = alert["minutesAgo"].toDouble();
            for (const QJsonValue& type : data["alertTypes"].toArray())
                if (type["id"].toString().toStdString() == seeded.typeId)
                    seeded.typeTitle = type["title"].toString().toStdString();
            for (const QJsonValue& device : account["devices"].toArray())
                if (device["id"] == alert["device"]) {
                    seeded.deviceTitle = device["title"].toString().toStdString();
                    seeded.deviceType = device["type"].toString().toStdString();
                    seeded.latitude = device["position"].toArray()[0].toDouble();
                    seeded.longitude = device["position"].toArray()[1].toDouble();
                }
            alerts.push_back(seeded);
        }
    }
    std::sort(alerts.begin(), alerts.end(), [](const SeededAlert& a, const SeededAlert& b) {
        return a.minutesAgo < b.minutesAgo;
    });
    return alerts;
}

using qt_testing::dumpsOf;

// The `label:` texts of each row of a dump, in order.
std::vector<std::vector<std::string>> rowLabels(const std::string& dump) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < dump.size()) {
        const std::size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        at = end == std::string::npos ? dump.size() : end + 1;
        if (line.rfind("row ", 0) == 0)
            rows.emplace_back();
        else if (line.rfind("label: ", 0) == 0 && !rows.empty())
            rows.back().push_back(line.substr(7));
    }
    return rows;
}

// How far `shown` (the service's "yyyy-MM-dd HH:mm:ss", UTC) is from `minutesAgo` before now.
double minutesOff(const std::string& shown, double minutesAgo) {
    QDateTime time = QDateTime::fromString(QString::fromStdString(shown), "yyyy-MM-dd HH:mm:ss");
    time.setTimeZone(QTimeZone::utc());
    if (!time.isValid())
        return 1e9;
    const QDateTime expected =
        QDateTime::currentDateTimeUtc().addSecs(static_cast<qint64>(-minutesAgo * 60));
    return std::abs(time.secsTo(expected)) / 60.0;
}

class AlertJourneys : public ::testing::Test {
  protected:
    qt_testing::ProgramRun run(const qt_testing::DemoServiceProcess& service,
                               const std::string& script) {
        return qt_testing::runWendleScript(dir, service, script);
    }

    QTemporaryDir dir;
};

TEST_F(AlertJourneys, EachAccountSeesItsSeededAlertsNewestFirst) {
    qt_testing::DemoServiceProcess service;
    for (const std::string user : {"demo", "solo"}) {
        SCOPED_TRACE(user);
        QTemporaryDir userDir;
        const auto result = qt_testing::runWendleScript(
            userDir, service, signInAs(user) + kOpenTheAlerts + "dump\nquit\n");
        ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
        const auto dumps = dumpsOf(result.out);
        ASSERT_EQ(dumps.size(), 1u) << result.out;
        EXPECT_NE(dumps[0].find("title: Alerts\n"), std::string::npos) << dumps[0];
        EXPECT_NE(dumps[0].find("item: refresh\n"), std::string::npos) << dumps[0];

        const auto seeded = seededAlerts(user);
        ASSERT_FALSE(seeded.empty());
        const auto rows = rowLabels(dumps[0]);
        ASSERT_EQ(rows.size(), seeded.size()) << dumps[0];
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            // The type badge, the device, the time and the level, top to bottom.
            ASSERT_EQ(rows[i].size(), 4u) << dumps[0];
            EXPECT_EQ(rows[i][0], seeded[i].typeId);
            EXPECT_EQ(rows[i][1], seeded[i].deviceTitle);
            EXPECT_LT(minutesOff(rows[i][2], seeded[i].minutesAgo), 3) << rows[i][2];
            EXPECT_EQ(rows[i][3], "Impact Level : " + seeded[i].level);
        }
    }
}

TEST_F(AlertJourneys, ANewAlertComesWithTheRefresh) {
    // A new alert every second. "Updated" stays a second, so the refresh after it asks when
    // the service has made at least one more.
    qt_testing::DemoServiceProcess service({"--alert-every", "1"});
    const auto result = run(service, signInAs("demo") + kOpenTheAlerts +
                                         "dump\n"
                                         "wait-for-change \"notice: Updated\" 10\n"
                                         "tap \"refresh\"\n"
                                         // The first time label: the newest alert's.
                                         "wait-for-change \"label: 20\" 30\n"
                                         "dump\n"
                                         "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    const auto before = rowLabels(dumps[0]);
    const auto after = rowLabels(dumps[1]);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    ASSERT_EQ(after[0].size(), 4u) << dumps[1];
    // Newer than anything before, from the account's only reporting unit.
    EXPECT_GT(after[0][2], before[0][2]);
    EXPECT_EQ(after[0][1], "Delivery Van");
    EXPECT_EQ(after[0][3].rfind("Impact Level : ", 0), 0u) << after[0][3];
    // The earlier newest one moved down.
    EXPECT_NE(std::find(after.begin() + 1, after.end(), before[0]), after.end()) << dumps[1];
    // "Updated" comes once a visit, not with each answer.
    EXPECT_EQ(dumps[1].find("notice: Updated"), std::string::npos) << dumps[1];
}

// The map line's centre.
bool mapCentre(const std::string& dump, double& latitude, double& longitude) {
    const auto at = dump.find("map: ");
    return at != std::string::npos &&
           std::sscanf(dump.c_str() + at, "map: %lf,%lf", &latitude, &longitude) == 2;
}

TEST_F(AlertJourneys, AnAlertsDetailsAndMap) {
    struct Case {
        std::string user;
        int row;
        // How far the alert can be from its device's position in the data file: the van
        // drives its circuit; the parked car stands on the street nearest to it.
        double reach;
    };
    qt_testing::DemoServiceProcess service;
    for (const Case& c : {Case{"demo", 1, 0.03}, Case{"solo", 0, 0.005}}) {
        SCOPED_TRACE(c.user);
        QTemporaryDir userDir;
        const auto result = qt_testing::runWendleScript(
            userDir, service,
            signInAs(c.user) + kOpenTheAlerts + "dump\ntap-row " + std::to_string(c.row) +
                "\n"
                "wait-for \"screen: AlertDetailsViewController\" 30\n"
                "dump\n"
                "tap \"Map\"\n"
                "wait-for \"screen: AlertMapViewController\" 30\n"
                "wait-for \"callout:\" 30\n"
                "wait-for \"span 0.2000,0.2000\" 30\n"
                "dump\n"
                // Each visit of the list asks again and says "Updated" again.
                "back\n"
                "wait-for \"screen: AlertDetailsViewController\" 30\n"
                "back\n"
                "wait-for \"screen: AlertsViewController\" 30\n"
                "wait-for \"notice: Updated\" 30\n"
                "quit\n");
        ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
        const auto dumps = dumpsOf(result.out);
        ASSERT_EQ(dumps.size(), 3u) << result.out;
        const auto seeded = seededAlerts(c.user).at(c.row);
        const auto listRows = rowLabels(dumps[0]);
        ASSERT_GT(listRows.size(), static_cast<std::size_t>(c.row));
        const std::string time = listRows[c.row][2];

        const std::string& details = dumps[1];
        EXPECT_NE(details.find("title: Alert Info\n"), std::string::npos) << details;
        EXPECT_NE(details.find("row 0: \nbutton: Map\nlabel: " + seeded.deviceTitle +
                               "\nlabel: " + time + "\nlabel: Alert Type : " + seeded.typeTitle +
                               "\nlabel: Type : " + seeded.deviceType +
                               "\nlabel: Impact Level : " + seeded.level + "\n"),
                  std::string::npos)
            << details;
        // The badge's type code stays in the list.
        EXPECT_EQ(details.find("label: " + seeded.typeId + "\n"), std::string::npos) << details;

        const std::string& map = dumps[2];
        EXPECT_NE(map.find("title: " + seeded.deviceTitle + "\n"), std::string::npos) << map;
        EXPECT_NE(map.find(" pins 1 route 0\n"), std::string::npos) << map;
        EXPECT_NE(map.find("callout: " + seeded.deviceTitle + " | " + seeded.typeTitle + ", " +
                           time + "\n"),
                  std::string::npos)
            << map;
        double latitude = 0, longitude = 0;
        ASSERT_TRUE(mapCentre(map, latitude, longitude)) << map;
        EXPECT_NEAR(latitude, seeded.latitude, c.reach) << map;
        EXPECT_NEAR(longitude, seeded.longitude, c.reach) << map;
    }
}

// An alert the service raised comes with the moment its unit recorded from the alert's
// second: once the menu has fetched the clip list, the alert's details offer "Clips", which
// plays the van's four cameras of that moment.
TEST_F(AlertJourneys, ARaisedAlertsClipsPlayOnFourPanes) {
    const qint64 started = QDateTime::currentSecsSinceEpoch() - 1;
    qt_testing::DemoServiceProcess service({"--alert-every", "10"});
    qint64 at = 0;
    // Its moment's first clip, of the van's camera 1, comes with it.
    ASSERT_TRUE(qt_testing::runUntil(
        [&] { return (at = service.newestClip("WDL7730021A", 1)) >= started; }, 30))
        << "no alert raised";
    // The row of that alert shows the second, UTC.
    const std::string time = QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc())
                                 .toString("yyyy-MM-dd HH:mm:ss")
                                 .toStdString();
    // Each pane's clip (the panes in slot order), by the part its service URL and its local
    // copy's name share; the cameras recorded a second apart.
    std::string panes[4];
    for (int cam = 1; cam <= 4; ++cam)
        panes[video::muxSlot(cam)] =
            "_" + std::to_string(cam) + "_" + std::to_string(at + cam - 1) + ".mp4";
    std::string script = signInAs("demo") + "wait-for-file \"" +
                         dir.filePath("data/Documents/video_list_buffer-demo.xml").toStdString() +
                         "\" 30\n" + kOpenTheAlerts + "tap \"" + time +
                         "\"\n"
                         "wait-for \"screen: AlertDetailsViewController\" 30\n"
                         "wait-for \"button: Clips\" 10\n"
                         "dump\n"
                         "tap \"Clips\"\n"
                         "wait-for \"screen: FourVideosViewController\" 30\n";
    for (const std::string& pane : panes)
        script += "wait-for \"" + pane + " ready at 00:0\" 30\n";
    script += "dump\nquit\n";
    const auto result = run(service, script);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    EXPECT_NE(dumps[0].find("label: " + time + "\n"), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[0].find("label: Delivery Van\n"), std::string::npos) << dumps[0];
    for (int k = 0; k < 4; ++k) {
        const std::string line = "player mPlaybackView" + std::to_string(k + 1) + ": ";
        const auto from = dumps[1].find(line);
        ASSERT_NE(from, std::string::npos) << dumps[1];
        const std::string shown = dumps[1].substr(from, dumps[1].find('\n', from) - from);
        EXPECT_NE(QString::fromStdString(shown).toLower().toStdString().find(
                      "wdl7730021a" + panes[k] + " ready at 00:0"),
                  std::string::npos)
            << shown;
    }
}

}  // namespace
