// The alerts on the headless runtime, reached from the signed-in menu: the list's requests
// on every visit and their answers, the automatic refresh, the rows, the details and the
// alert's map.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "alerts/alert_details_view_controller.h"
#include "alerts/alert_map_view_controller.h"
#include "alerts/alerts_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "tests/devices/device_screens.h"

namespace {

using device_screens::Field;
using device_screens::Reply;
using platform::ui::Label;
using platform::ui::TableViewCell;

// Fields come out in the order given, and the text goes in as it stands, without escaping.
std::string alertXML(std::initializer_list<Field> fields) {
    std::string xml = "<alert>";
    for (const auto& [name, text] : fields)
        xml += std::string("<") + name + ">" + text + "</" + name + ">";
    return xml + "</alert>";
}

// status goes in raw, which lets a test insert a second status element.
std::string alertsAnswer(const std::string& alerts, const char* status = "success") {
    return std::string("<response><status>") + status + "</status><alerts>" + alerts +
           "</alerts></response>";
}

// An alert with every field that the rows, the details and the map read.
const std::string kOverspeed = alertXML({{"age", "40"},
                                         {"alert_types_id", "OS"},
                                         {"alert_types_title", "Overspeed"},
                                         {"device_serial", "SN1"},
                                         {"device_title", "Van"},
                                         {"id", "1001"},
                                         {"lat", "48.25"},
                                         {"lng", "11.5"},
                                         {"type", "Car"},
                                         {"update_timestamp", "2026-12-16 10:42:00"},
                                         {"level", "High"}});
// Has no level, serial or position, so rows show "(null)" and the map pins at zero.
const std::string kNoLevel =
    alertXML({{"alert_types_id", "GF"}, {"device_title", "Truck"}, {"update_timestamp", "t2"}});

class AlertsTest : public device_screens::DeviceScreensTest {
  protected:
    // delay is in simulated seconds between the request and its answer; each call replaces the
    // reply for later requests.
    void answerAlerts(const std::string& body, double delay = 0.05) {
        app.runtime.network().reply("listAlerts.php", Reply{.body = body, .delay = delay});
    }
    // Must be set before the list opens for it to take effect in that visit.
    void setAutoUpdate(bool on) { app.runtime.settings().setBool("isAutoUpdate", on); }

    // The menu's "Alerts" row, and `wait` seconds for the answer.
    AlertsViewController* openAlerts(double wait = 0.5) {
        // Row 1 of the menu's section 0 opens the alerts list.
        visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 1});
        app.advance(wait);
        return visible<AlertsViewController>();
    }
    // Counts every request made to the list endpoint since the last restart.
    std::size_t requests() { return app.runtime.network().requestsTo("listAlerts.php").size(); }
    std::vector<std::string> rowTexts(AlertsViewController& list, int row) {
        TableViewCell* cell = list.alertsTBVw->cellForRowAtIndexPath({0, row});
        if (cell == nullptr)
            return {};
        std::vector<std::string> texts;
        // Badge, title, time and level labels, in the order the expectations below list them.
        for (int tag : {4000, 4001, 4002, 4003})
            texts.push_back(cell->labelWithTag(tag)->text());
        return texts;
    }
    // The notice is in the dump only while it is shown; one second later it is gone.
    bool showsUpdated() { return dump().find("notice: Updated") != std::string::npos; }
};

TEST_F(AlertsTest, EachVisitAsksOnceAndSaysUpdatedOnce) {
    answerAlerts(alertsAnswer(kOverspeed));
    openMenu();
    auto* list = openAlerts(0.5);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(requests(), 1u);
    EXPECT_TRUE(showsUpdated());
    EXPECT_EQ(list->title(), "Alerts");
    app.advance(1.0);
    EXPECT_FALSE(showsUpdated());

    // A refresh in the same visit brings the rows but no second "Updated".
    list->refreshBtn->action();
    app.advance(0.5);
    EXPECT_EQ(requests(), 2u);
    EXPECT_FALSE(showsUpdated());

    // Going back to the menu and reopening counts as a new visit, with a new request and a new
    // "Updated".
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(true);
    app.advance(0.5);
    ASSERT_NE(openAlerts(0.5), nullptr);
    EXPECT_EQ(requests(), 3u);
    EXPECT_TRUE(showsUpdated());
}

TEST_F(AlertsTest, WithoutAutoUpdateNoTimerEverRuns) {
    answerAlerts(alertsAnswer(kOverspeed));
    openMenu();
    setAutoUpdate(false);
    auto* list = openAlerts();
    ASSERT_NE(list, nullptr);
    app.advance(120);
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(list->autoUpdateTimer.isRunning());
}

TEST_F(AlertsTest, AutoUpdateAsksThirtySecondsAfterEachAnswerAndAFailurePausesIt) {
    // With a 2 s answer delay, the first answer arrives at about 2 s and the timer then waits 30
    // s.
    answerAlerts(alertsAnswer(kOverspeed), 2.0);
    app.runtime.settings().setBool("isAutoUpdate", true);
    openMenu();
    auto* list = openAlerts(2.5);
    ASSERT_NE(list, nullptr);
    const auto first = app.runtime.network().requestsTo("listAlerts.php");
    app.advance(31.0);
    auto all = app.runtime.network().requestsTo("listAlerts.php");
    ASSERT_EQ(all.size(), 2u);
    // 30 s after the answer, not after the request.
    EXPECT_NEAR(all[1].time - first[0].time, 32.0, 1e-6);

    // The next request fails: no timer until an answer comes again.
    app.runtime.network().reply(
        "listAlerts.php", Reply{.failure = platform::headless::ScriptedNetwork::cannotConnect()});
    // Enough time for the timer to fire and for the third request to fail, which raises an alert.
    app.advance(35.0);
    ASSERT_EQ(requests(), 3u);
    EXPECT_NE(alert(), nullptr);
    alert()->dismissWithClickedButtonIndex(0);
    app.advance(120);
    EXPECT_EQ(requests(), 3u);
    EXPECT_FALSE(list->autoUpdateTimer.isRunning());

    answerAlerts(alertsAnswer(kOverspeed));
    // The refresh is answered after 0.05 s and the restarted timer fires 30 s later, making 5
    // requests in all.
    list->refreshBtn->action();
    app.advance(30.1);
    EXPECT_EQ(requests(), 5u);
}

TEST_F(AlertsTest, LeavingStopsTheTimerAndALateAnswerStartsNone) {
    answerAlerts(alertsAnswer(kOverspeed), 2.0);
    app.runtime.settings().setBool("isAutoUpdate", true);
    openMenu();
    auto* list = openAlerts(0.5);
    ASSERT_NE(list, nullptr);
    // The details cover the list before its answer arrives.
    list->tableData.push_back(std::make_shared<Alert>());
    list->alertsTBVw->reloadData();
    list->alertsTBVw->userDidTapRow({0, 0});
    app.advance(0.1);
    ASSERT_NE(visible<AlertDetailsViewController>(), nullptr);
    // The answer arrives while the details cover the list and still replaces the rows with its one
    // alert.
    app.advance(5);
    EXPECT_EQ(list->tableData.size(), 1u);
    EXPECT_EQ(list->tableData[0]->deviceTitle, "Van");
    // The late answer started no timer, so a minute later the count is still one.
    app.advance(60);
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(list->autoUpdateTimer.isRunning());
}

TEST_F(AlertsTest, RowsShowTheBadgeTitleTimeAndImpactLevel) {
    // A success status followed by an error one still lists the rows.
    answerAlerts(alertsAnswer(kOverspeed + kNoLevel, "success</status><status>error"));
    openMenu();
    auto* list = openAlerts();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tableData.size(), 2u);
    EXPECT_EQ(rowTexts(*list, 0), (std::vector<std::string>{"OS", "Van", "2026-12-16 10:42:00",
                                                            "Impact Level : High"}));
    EXPECT_EQ(rowTexts(*list, 1),
              (std::vector<std::string>{"GF", "Truck", "t2", "Impact Level : (null)"}));
    // Every row is 80 points high.
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*list->alertsTBVw, {0, 0}), 80);
    EXPECT_EQ(list->tableData[0]->deviceSerial, "SN1");
    // An alert without a lat has no latitude at all, rather than a zero one.
    EXPECT_EQ(list->tableData[1]->latt, std::nullopt);
}

TEST_F(AlertsTest, ErrorsKeepTheRowsAndSayWhat) {
    struct Case {
        const char* name;
        Reply reply;
        const char* message;  // nullptr: no alert, the indicator keeps turning
    };
    const Case cases[] = {
        {"error answer", Reply{.body = "<status>error</status>"}, "something went wrong"},
        {"failure", Reply{.failure = platform::headless::ScriptedNetwork::cannotConnect()},
         "Could not connect to the server."},
        {"neither word", Reply{.body = "<status>busy</status>"}, nullptr},
    };
    for (const Case& c : cases) {
        restart();
        answerAlerts(alertsAnswer(kOverspeed));
        openMenu();
        auto* list = openAlerts();
        ASSERT_NE(list, nullptr) << c.name;
        // Each case's reply applies to the refresh only; the opening was answered with kOverspeed.
        app.runtime.network().reply("listAlerts.php", c.reply);
        list->refreshBtn->action();
        app.advance(0.5);
        // In every case the row from the first answer stays.
        EXPECT_EQ(list->tableData.size(), 1u) << c.name;
        if (c.message != nullptr) {
            ASSERT_NE(alert(), nullptr) << c.name;
            EXPECT_EQ(alert()->title(), "Error") << c.name;
            EXPECT_EQ(alert()->message(), c.message) << c.name;
        } else {
            EXPECT_EQ(alert(), nullptr) << c.name;
        }
        // The indicator keeps turning exactly when no alert is raised.
        EXPECT_EQ(list->activityIndicator->isAnimating(), c.message == nullptr) << c.name;
    }
}

TEST_F(AlertsTest, OnlyWendleLogsTheRequestAndNeverThePassword) {
    // Each pass restarts with the test brand; the second pass takes the other brand's logging
    // flag.
    for (bool wendle : {true, false}) {
        Brand brand = device_screens::testBrand();
        if (!wendle)
            brand.logsAlertsRequest = tessaroBrand().logsAlertsRequest;
        restart(brand);
        answerAlerts(alertsAnswer(kOverspeed));
        openMenu();
        ASSERT_NE(openAlerts(), nullptr);
        std::vector<std::string> lines;
        for (const auto& line : app.runtime.log().lines())
            if (line.rfind("list Alerts: ", 0) == 0)
                lines.push_back(line);
        if (!wendle) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        // The password is shown masked as "*****", never in clear.
        EXPECT_NE(lines[0].find("listAlerts.php?username=demo&password=*****&token="),
                  std::string::npos)
            << lines[0];
    }
}

TEST_F(AlertsTest, DetailsShowTheFieldsAndTheMapButtonOpensThePin) {
    answerAlerts(alertsAnswer(kOverspeed + kNoLevel));
    openMenu();
    auto* list = openAlerts();
    ASSERT_NE(list, nullptr);
    list->alertsTBVw->userDidTapRow({0, 0});
    app.advance(0.1);
    auto* details = visible<AlertDetailsViewController>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->choosedAlert, list->tableData[0]);
    EXPECT_EQ(details->title(), "Alert Info");
    TableViewCell* cell = details->alrtDetailsTBVw->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    std::vector<std::string> texts;
    // Tags in display order: name, time, alert type, type and level. Tag 4000 is absent in the
    // details.
    for (int tag : {4001, 4002, 4004, 4003, 4005})
        texts.push_back(cell->labelWithTag(tag)->text());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Van", "2026-12-16 10:42:00", "Alert Type : Overspeed",
                                        "Type : Car", "Impact Level : High"}));
    EXPECT_EQ(cell->labelWithTag(4000), nullptr);
    // Detail rows are 170 points high.
    EXPECT_EQ(details->tableViewHeightForRowAtIndexPath(*details->alrtDetailsTBVw, {0, 0}), 170);

    // The row itself does nothing.
    details->alrtDetailsTBVw->userDidTapRow({0, 0});
    app.advance(0.1);
    EXPECT_EQ(visible<AlertDetailsViewController>(), details);

    auto* mapButton = cell->contentView().find<platform::ui::Button>("mapBtn");
    ASSERT_NE(mapButton, nullptr);
    mapButton->sendActionsForTouchUpInside();
    app.advance(0.1);
    auto* map = visible<AlertMapViewController>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->title(), "Van");
    EXPECT_NE(dump().find("map: 48.25"), std::string::npos) << dump();
    EXPECT_NE(dump().find("span 0.2"), std::string::npos) << dump();
    EXPECT_NE(dump().find("callout: Van | Overspeed, 2026-12-16 10:42:00"), std::string::npos)
        << dump();
    // The pin's subtitle is the alert's id.
    EXPECT_EQ(map->addAnnotation->mSubTitle, "1001");
}

TEST_F(AlertsTest, AnAlertWithoutAPositionIsPinnedAtZero) {
    answerAlerts(alertsAnswer(kNoLevel));
    openMenu();
    auto* list = openAlerts();
    ASSERT_NE(list, nullptr);
    // Pushed directly, without the details, so that the alert with no position reaches the map.
    auto map = std::make_shared<AlertMapViewController>("AlertMapViewController");
    map->setChoosedAlert(list->tableData[0]);
    app.delegate().iDNavCntrlr()->pushViewController(map, false);
    app.advance(0.1);
    const auto position = map->addAnnotation->coordinate();
    EXPECT_EQ(position.latitude, 0);
    EXPECT_EQ(position.longitude, 0);
    EXPECT_NE(dump().find("callout: Truck | t2"), std::string::npos) << dump();
}

TEST_F(AlertsTest, PositionsThatAreNoPlaceOnEarthPinAtZero) {
    using device_screens::kPositionCases;
    std::string alerts;
    // kPositionCases pairs each lat and lng text with the pin it should give.
    for (const auto& c : kPositionCases)
        alerts += alertXML({{"device_title", "Van"}, {"lat", c.lat}, {"lng", c.lng}});
    answerAlerts(alertsAnswer(alerts));
    openMenu();
    auto* list = openAlerts();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tableData.size(), std::size(kPositionCases));
    for (std::size_t i = 0; i < std::size(kPositionCases); ++i) {
        const auto& c = kPositionCases[i];
        SCOPED_TRACE(std::string(c.lat) + "," + c.lng);
        auto map = std::make_shared<AlertMapViewController>("AlertMapViewController");
        map->setChoosedAlert(list->tableData[i]);
        app.delegate().iDNavCntrlr()->pushViewController(map, false);
        app.advance(0.1);
        EXPECT_EQ(map->addAnnotation->coordinate(),
                  (platform::ui::Coordinate2D{c.pinLatitude, c.pinLongitude}));
        // std::remainder wraps the longitude into -180..180, so 190 would give -170.
        EXPECT_EQ(map->alertMapView->region().center.longitude,
                  std::remainder(c.pinLongitude, 360.0));
        app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
        app.advance(0.1);
    }
}

}  // namespace
