// The main menu's streaming rows in virtual time: the stream request and its URL, the
// answer's outcomes, the default device rule, the single-device and picker paths with their
// delays, the in-flight guard (also while a stream screen waits to open), an answer that
// finds the menu covered, the missing internet and a failed transport.

#include "streaming/stream_request.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "platform/automation/screen_dump.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "streaming/four_streams_view_controller.h"
#include "tests/support/headless_app.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;
using Outcome = platform::headless::ScriptedNetwork::Outcome;
using streaming::StreamRequest;

// Row indexes in section 0 of the menu table that tapRow() taps. The sockets and HTTP rows differ
// only in the cams value (9 or 4) and the request tag the tests expect.
constexpr int kSettingsRow = 3;
constexpr int kSocketsRow = 6;
constexpr int kHTTPRow = 7;
// The scripted stream answer arrives 0.05 s of virtual time after the tap. Checks made before
// advancing, such as the Connecting HUD, see the request still in flight.
constexpr double kAnswerDelay = 0.05;
// The scripted network matches both the scripted replies and the recorded requests by this path.
constexpr const char* kStreamPath = "request_streaming_video.php";

// One device of a scripted answer. Only the serial and the title vary; the title is what the
// picker lists, as in "Van | Truck | Boat".
struct Unit {
    const char* serial;
    const char* title;
};

// The other fields are fixed, so cases differ only in serial and title. The serial is what the
// tests compare against devicesArr, BBBKID and the stored default.
std::string deviceXML(const Unit& unit) {
    return std::string(
               "<device><age>12</age><id>7</id><lat>52.5</lat><lng>13.4</lng>"
               "<mac>00:11</mac><serial>") +
           unit.serial + "</serial><title>" + unit.title +
           "</title><update_timestamp>2024-01-01</update_timestamp></device>";
}

// extra goes between the status and the device list, which lets a case add a second status word to
// a success answer. successWith({}) gives an empty <devices></devices>.
std::string successWith(std::initializer_list<Unit> units, const std::string& extra = "") {
    std::string devices;
    for (const Unit& unit : units)
        devices += deviceXML(unit);
    return "<response><status>success</status>" + extra + "<devices>" + devices +
           "</devices></response>";
}

// The three serials are distinct, so each one can be looked for in a URL or a parsed list.
const Unit kCarA{"SER-A-0000001", "Van"};
const Unit kCarB{"SER-B-0000002", "Truck"};
const Unit kCarC{"SER-C-0000003", "Boat"};

// Loopback only: the stream screen's sockets and snapshots never leave the machine.
Brand testBrand() {
    // Only the stream host and the directions base change. The service host that the request URL
    // is checked against stays the brand's own.
    Brand brand = wendleBrand();
    brand.streamHost = "127.0.0.1";
    brand.directionsBaseURL = "http://127.0.0.1:8001/";
    return brand;
}

// Every test starts at the menu after an automatic sign-in. Table-driven tests call restart() for
// each case, so a request, a default device or a delay from one case never reaches the next.
class StreamRequestTest : public ::testing::Test {
  protected:
    void SetUp() override { openMenu(); }

    // Signs in automatically as "demo" and waits for the menu.
    void openMenu() {
        // A verify reply of "success" with auto-login on and stored credentials lets launch() sign
        // in without input. The password's "&" is what later appears as %26 in the URL.
        app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
        app.runtime.settings().setBool("isAutoLogin", true);
        app.runtime.settings().setString("loggedUserName", "demo");
        app.runtime.secureStore().write("loggedPassword", "p&w");
        app.launch();
        // One second of virtual time lets the sign-in finish. An ASSERT in this helper returns
        // only from openMenu(), not from the test.
        app.advance(1);
        ASSERT_NE(menu(), nullptr);
        // The log is cleared so that log checks only see lines written after the menu opened.
        app.runtime.log().clear();
    }
    // A fresh app over fresh stores, for a table of cases in one test.
    void restart() {
        // The old app is destroyed before the new one is built, so two apps never exist at the
        // same time.
        session_.reset();
        session_.emplace(testBrand());
        openMenu();
    }

    void answerWith(const std::string& body) {
        app.runtime.network().reply(kStreamPath, Reply{.body = body, .delay = kAnswerDelay});
    }
    void tapRow(int row) { menu()->mainMenuTBVw->userDidTapRow({0, row}); }
    // A row tapped and its answer in: the moment the answer was read.
    void tapAndAnswer(int row) {
        tapRow(row);
        // 1 ms past kAnswerDelay, the answer has been handled. That is still well before the 0.3 s
        // picker delay and the 3 s single-device delay.
        app.advance(kAnswerDelay + 0.001);
    }

    // This searches the whole navigation stack, not only the visible screen, so it still finds the
    // menu while a stream or settings screen covers it. It returns nullptr when there is no menu.
    MainMenuViewController* menu() {
        auto* stack = app.delegate().iDNavCntrlr();
        for (const auto& screen : stack->viewControllers())
            if (auto* found = dynamic_cast<MainMenuViewController*>(screen.get()))
                return found;
        return nullptr;
    }
    // Dereferences menu(), so this is only usable while the menu is on the stack.
    StreamRequest& request() { return menu()->streamRequest; }
    // Non-null only while the stream screen is the visible one. A stream screen that is pushed but
    // covered reads as nullptr.
    FourStreamsViewController* streams() {
        return dynamic_cast<FourStreamsViewController*>(app.visibleScreen());
    }
    bool pickerShown() { return request().devicesChoice().isShown(); }
    std::string dump() { return platform::automation::dumpScreen(); }
    std::size_t requestsSent() { return app.runtime.network().requestsTo(kStreamPath).size(); }
    // nullopt means no default device was ever persisted, which is different from an empty string.
    std::optional<std::string> storedDefault() {
        return app.runtime.settings().stringForKey("BBBK");
    }
    // "(none)" marks a parsed device without a serial, so it still counts in the comparison.
    std::vector<std::string> serials() {
        std::vector<std::string> out;
        for (const auto& device : request().devicesArr)
            out.push_back(device->serialNo.value_or("(none)"));
        return out;
    }

  private:
    // The app is built in place when the fixture is built; only restart() replaces it.
    std::optional<testing_support::HeadlessApp> session_{std::in_place, testBrand()};

  protected:
    // The same storage after restart(), so the reference stays good.
    testing_support::HeadlessApp& app = *session_;
};

TEST_F(StreamRequestTest, TheRequestCarriesThePhoneIdentifierAndTheRowsCamsValue) {
    const struct {
        int row;
        int cams;
        const char* tag;
    } cases[] = {{kSocketsRow, 9, "Streaming Video 9"}, {kHTTPRow, 4, "Streaming Video 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        restart();
        // A token with a space checks percent-encoding: "tok 1" has to appear as tok%201.
        app.delegate().session().dToken = "tok 1";
        answerWith("<response><status>error</status></response>");
        tapAndAnswer(c.row);

        const auto sent = app.runtime.network().requestsTo(kStreamPath);
        ASSERT_EQ(sent.size(), 1u);
        // The password p&w becomes p%26w and the token's space becomes %20. cams comes from the
        // row: 9 for sockets, 4 for HTTP.
        const std::string query = "username=demo&password=p%26w&token=tok%201&deviceid=" +
                                  app.runtime.environment().device.identifierForVendor +
                                  "&cams=" + std::to_string(c.cams);
        EXPECT_EQ(sent[0].url,
                  "http://service.wendle.example/" + std::string(kStreamPath) + "?" + query);
        EXPECT_EQ(sent[0].tag, c.tag);
        // The logged URL masks the password as ***** but keeps the token. The next check makes
        // sure the encoded password is never logged.
        EXPECT_TRUE(app.runtime.log().contains(
            "RequestSreamingVideo Url=http://service.wendle.example/request_streaming_video.php"
            "?username=demo&password=*****&token=tok%201&deviceid="));
        EXPECT_FALSE(app.runtime.log().contains("p%26w"));
        EXPECT_TRUE(app.runtime.log().contains(
            "the streaming video response is <response><status>error</status></response>"));
    }
}

TEST_F(StreamRequestTest, TheSerialReachesOnlyTheStreamScreenNeverTheRequest) {
    answerWith(successWith({kCarA}));
    tapAndAnswer(kHTTPRow);
    // With a single device and no default, the stream screen opens 3 s after the answer.
    app.advance(3.0);
    ASSERT_NE(streams(), nullptr);
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
    app.advance(0.1);
    // kCarA's serial is now the default. At 13 characters it passes the 11-character rule, so this
    // tap opens the screen at once.
    tapAndAnswer(kSocketsRow);

    ASSERT_EQ(requestsSent(), 2u);
    for (const auto& sent : app.runtime.network().requestsTo(kStreamPath))
        EXPECT_EQ(sent.url.find(kCarA.serial), std::string::npos) << sent.url;
    ASSERT_NE(streams(), nullptr);
    EXPECT_EQ(streams()->BBBKID, kCarA.serial);
}

TEST_F(StreamRequestTest, TheAnswersStatusWordDecides) {
    const struct {
        const char* name;
        std::string body;
        const char* message;  // on the ending overlay; "" when it ends without one
        std::vector<std::string> devices;
        bool picker;
    } cases[] = {
        {"success", successWith({kCarA, kCarB}), "", {kCarA.serial, kCarB.serial}, true},
        {"success beats error",
         successWith({kCarA, kCarB}, "<note>error</note>"),
         "",
         {kCarA.serial, kCarB.serial},
         true},
        {"already", "<r>already</r>", "Handling previous request", {kCarC.serial}, false},
        {"error", "<r>error</r>", "Error requesting a stream!", {kCarC.serial}, false},
        {"no status word", "<r>busy</r>", "", {kCarC.serial}, false},
        {"success without devices", successWith({}), "No devices information found!", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // A list from an earlier answer, which only a success replaces.
        request().parseDataWithDict(XMLParser().parseXML(successWith({kCarC}), "device"));
        answerWith(c.body);
        tapRow(kSocketsRow);
        EXPECT_NE(dump().find("hud: Connecting\n"), std::string::npos);
        app.advance(kAnswerDelay + 0.001);

        const std::string screen = dump();
        // An empty message means the case expects no HUD line at all once the answer is in.
        if (*c.message)
            EXPECT_NE(screen.find(std::string("hud: ") + c.message + "\n"), std::string::npos)
                << screen;
        else
            EXPECT_EQ(screen.find("hud: "), std::string::npos) << screen;
        EXPECT_EQ(serials(), c.devices);
        // 0.3 s is when a picker appears. The later 5 s shows that no case opens a screen or
        // stores a default without a pick.
        app.advance(0.3);
        EXPECT_EQ(pickerShown(), c.picker);
        app.advance(5);
        EXPECT_EQ(streams(), nullptr);
        EXPECT_EQ(dump().find("hud: "), std::string::npos);
        EXPECT_EQ(storedDefault(), std::nullopt);
    }
}

// A default shorter than 11 characters counts as none. With one device, the screen then opens
// after 3 s in HTTP mode with cams 4, even from the sockets row; with two devices, the picker
// shows. An 11-character default opens at once with that serial even when the list lacks it, and
// only then does the row choose the mode.
TEST_F(StreamRequestTest, TheDefaultDeviceCountsFromElevenCharacters) {
    const struct {
        const char* name;
        const char* defaultDevice;
        int row;
        std::vector<Unit> units;
        double opensAfter;  // < 0: the picker shows 0.3 s later instead
        std::string serial;
        bool bSockets;
        const char* cams;
    } cases[] = {
        {"10 chars, one device", "0123456789", kSocketsRow, {kCarA}, 3.0, kCarA.serial, false, "4"},
        {"10 chars, two devices", "0123456789", kSocketsRow, {kCarA, kCarB}, -1, "", false, ""},
        {"11 chars, sockets row",
         "0123456789X",
         kSocketsRow,
         {kCarA, kCarB},
         0,
         "0123456789X",
         true,
         "9"},
        {"11 chars, HTTP row", "0123456789X", kHTTPRow, {kCarA}, 0, "0123456789X", false, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        app.delegate().session().BBBK = c.defaultDevice;
        std::string devices;
        for (const Unit& unit : c.units)
            devices += deviceXML(unit);
        // The bare word success, without a <status> element, is enough here for the success path.
        answerWith("<response>success<devices>" + devices + "</devices></response>");
        tapAndAnswer(c.row);

        // The picker window is checked from both sides: hidden at 0.29 s, shown at 0.31 s. It
        // never opens a screen without a pick.
        if (c.opensAfter < 0) {
            app.advance(0.29);
            EXPECT_FALSE(pickerShown());
            app.advance(0.02);
            EXPECT_TRUE(pickerShown());
            app.advance(5);
            EXPECT_EQ(streams(), nullptr);
            continue;
        }
        // A positive delay is bracketed 10 ms on each side. A delay of 0 means the screen is
        // already open when the answer has been read.
        if (c.opensAfter > 0) {
            app.advance(c.opensAfter - 0.01);
            EXPECT_EQ(streams(), nullptr);
            app.advance(0.02);
        }
        auto* screen = streams();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->BBBKID, c.serial);
        EXPECT_EQ(screen->bSockets, c.bSockets);
        EXPECT_EQ(screen->cams, c.cams);
        // The opened serial becomes the session's default and is also persisted.
        EXPECT_EQ(app.delegate().session().BBBK, c.serial);
        EXPECT_EQ(storedDefault(), c.serial);
        EXPECT_FALSE(pickerShown());
    }
}

TEST_F(StreamRequestTest, TheOnlyDeviceBecomesTheDefaultAndTheNextSocketsTapOpensSockets) {
    answerWith(successWith({kCarA}));
    tapAndAnswer(kSocketsRow);
    // The screen opens between 2.9 s and 3.01 s after the answer.
    app.advance(2.9);
    EXPECT_EQ(streams(), nullptr);
    app.advance(0.11);
    ASSERT_NE(streams(), nullptr);
    EXPECT_FALSE(streams()->bSockets);
    EXPECT_EQ(streams()->cams, "4");
    EXPECT_EQ(storedDefault(), kCarA.serial);

    // The HTTP screen's snapshot polls stop with it.
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
    app.advance(0.1);
    ASSERT_EQ(app.visibleScreen(), menu());
    // Cleared so that the count below sees only the connection made by the socket screen.
    app.runtime.sockets().clearConnections();
    tapAndAnswer(kSocketsRow);
    ASSERT_NE(streams(), nullptr);
    EXPECT_TRUE(streams()->bSockets);
    EXPECT_EQ(streams()->cams, "9");
    EXPECT_EQ(streams()->BBBKID, kCarA.serial);

    // The socket stream starts from the screen, towards the brand's stream server.
    app.advance(0.25);
    const auto opened = app.runtime.sockets().connections();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].host, "127.0.0.1");
    EXPECT_EQ(opened[0].port, 8080);
}

TEST_F(StreamRequestTest, APickedDeviceOpensInHTTPModeATenthOfASecondLater) {
    // Before any answer, the picker is hidden and absent from the screen dump.
    EXPECT_TRUE(request().devices_picker->isHidden());
    EXPECT_EQ(dump().find("picker"), std::string::npos);

    answerWith(successWith({kCarA, kCarB, kCarC}));
    tapAndAnswer(kSocketsRow);
    app.advance(0.3);
    ASSERT_TRUE(pickerShown());
    // The dump lists the titles in order, with the selected row in brackets.
    EXPECT_NE(dump().find("picker devices_picker: Van | Truck | Boat [0]"), std::string::npos)
        << dump();
    auto& picker = *request().devices_picker;
    auto& choice = request().devicesChoice();
    EXPECT_EQ(choice.numberOfComponentsInPickerView(picker), 1);
    // Row 3 is past the end of a three-device list, so it gets the placeholder title.
    EXPECT_EQ(choice.pickerViewTitleForRow(picker, 3, 0), "Davizuru");

    // Row 1 of component 0 is kCarB. The log reports the row first and the component second. The
    // picker hides at once, and the screen follows 0.1 s later.
    picker.userDidSelectRow(1, 0);
    EXPECT_TRUE(app.runtime.log().contains("Thanks.. selected 1 and 0"));
    EXPECT_FALSE(pickerShown());
    EXPECT_TRUE(picker.isHidden());
    app.advance(0.09);
    EXPECT_EQ(streams(), nullptr);
    app.advance(0.02);
    ASSERT_NE(streams(), nullptr);
    EXPECT_EQ(streams()->BBBKID, kCarB.serial);
    EXPECT_FALSE(streams()->bSockets);
    EXPECT_EQ(streams()->cams, "4");
    EXPECT_EQ(storedDefault(), kCarB.serial);
}

TEST_F(StreamRequestTest, APickerWithoutAListHasNoRowsAndOnlyThePlaceholderPastTheEnd) {
    auto& picker = *request().devices_picker;
    auto& choice = request().devicesChoice();
    // With no list, component 0 has zero rows, and even row 0 gets the placeholder.
    EXPECT_EQ(choice.pickerViewNumberOfRowsInComponent(picker, 0), 0);
    EXPECT_EQ(choice.pickerViewTitleForRow(picker, 0, 0), "Davizuru");

    // A later, shorter list never leaves the selection past its end.
    request().parseDataWithDict(XMLParser().parseXML(successWith({kCarA, kCarB, kCarC}), "device"));
    request().showDevicesListForstreaming();
    // Selects the third row, then shows a one-device list. The selection must fall back to row 0
    // rather than point past the end.
    picker.selectRow(2, 0);
    request().parseDataWithDict(XMLParser().parseXML(successWith({kCarA}), "device"));
    request().showDevicesListForstreaming();
    EXPECT_EQ(picker.selectedRowInComponent(0), 0);
    EXPECT_EQ(picker.titles(), (std::vector<std::vector<std::string>>{{"Van"}}));
}

TEST_F(StreamRequestTest, TwoQuickTapsSendOneRequest) {
    answerWith(successWith({kCarA, kCarB}));
    tapRow(kSocketsRow);
    // The second tap comes while the first request is still unanswered. It only shows "Please
    // wait!", and the single request keeps the first row's tag.
    tapRow(kHTTPRow);
    EXPECT_NE(dump().find("hud: Please wait!\n"), std::string::npos) << dump();
    app.advance(kAnswerDelay + 0.001);
    ASSERT_EQ(requestsSent(), 1u);
    EXPECT_EQ(app.runtime.network().requestsTo(kStreamPath)[0].tag, "Streaming Video 9");
    app.advance(0.3);
    EXPECT_TRUE(pickerShown());
}

// The answer is in and the stream screen opens a moment later: a tap meanwhile starts
// nothing, so only one stream screen ever stacks.
TEST_F(StreamRequestTest, ATapWhileTheStreamScreenWaitsToOpenStartsNothing) {
    const struct {
        const char* name;
        std::vector<Unit> units;
        double opensAfter;  // from the answer, or from the pick in the picker
    } cases[] = {
        {"the only device", {kCarA}, 3.0},
        {"a picked device", {kCarA, kCarB}, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::string devices;
        for (const Unit& unit : c.units)
            devices += deviceXML(unit);
        answerWith("<response>success<devices>" + devices + "</devices></response>");
        tapAndAnswer(kSocketsRow);
        // Several devices go through the picker first. The pick of row 0 starts the 0.1 s delay.
        if (c.units.size() > 1) {
            app.advance(0.31);
            ASSERT_TRUE(pickerShown());
            request().devices_picker->userDidSelectRow(0, 0);
        }
        // Stops 10 ms short of the opening, so the tap below lands while the screen is still
        // pending.
        app.advance(c.opensAfter - 0.01);
        ASSERT_EQ(streams(), nullptr);
        tapRow(kHTTPRow);
        EXPECT_NE(dump().find("notice: Please wait!"), std::string::npos) << dump();
        app.advance(5);

        EXPECT_EQ(requestsSent(), 1u);
        ASSERT_NE(streams(), nullptr);
        // A second pushed stream screen would raise this count.
        EXPECT_EQ(app.delegate().iDNavCntrlr()->viewControllers().size(), 3u);
        // Once it has opened, the guard is down again.
        app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
        app.advance(0.1);
        tapRow(kHTTPRow);
        // Only after popping does a tap send again; this is the second request overall.
        EXPECT_EQ(requestsSent(), 2u);
    }
}

// Opening settings before the answer covers the menu. In every case, default, single or several
// devices, the list is still parsed (see the last check), but no screen, picker or HUD appears.
TEST_F(StreamRequestTest, AnAnswerThatFindsTheMenuCoveredOpensNothing) {
    const struct {
        const char* name;
        const char* defaultDevice;
        std::vector<Unit> units;
    } cases[] = {
        {"the default device", "0123456789X", {kCarA}},
        {"the only device", "", {kCarA}},
        {"several devices", "", {kCarA, kCarB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        app.delegate().session().BBBK = c.defaultDevice;
        std::string devices;
        for (const Unit& unit : c.units)
            devices += deviceXML(unit);
        answerWith("<response>success<devices>" + devices + "</devices></response>");
        tapRow(kSocketsRow);
        tapRow(kSettingsRow);
        ASSERT_EQ(app.visibleScreen()->screenName(), "SettingsViewController");
        app.advance(5);

        EXPECT_EQ(app.visibleScreen()->screenName(), "SettingsViewController");
        EXPECT_EQ(app.delegate().iDNavCntrlr()->viewControllers().size(), 3u);
        EXPECT_FALSE(pickerShown());
        EXPECT_EQ(dump().find("hud: "), std::string::npos) << dump();
        EXPECT_EQ(request().devicesArr.size(), c.units.size());
    }
}

TEST_F(StreamRequestTest, WithoutInternetOnlyANoticeShows) {
    // The tap sends nothing and adds a ProgressHUD directly to the menu's view. It is not the
    // request's HUD, so the dump shows no "hud:" line.
    app.runtime.reachability().setStatus(platform::NetworkStatus::NotReachable);
    tapRow(kHTTPRow);
    EXPECT_EQ(requestsSent(), 0u);
    platform::ui::ProgressHUD* notice = nullptr;
    for (const auto& view : menu()->view().subviews())
        if (auto* hud = dynamic_cast<platform::ui::ProgressHUD*>(view.get()))
            notice = hud;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->labelText(), "Please check internet connection!");
    EXPECT_EQ(notice->margin(), 10);
    EXPECT_EQ(notice->yOffset(), 150);
    EXPECT_EQ(dump().find("hud: "), std::string::npos);
    // After 3.1 s the notice is gone.
    app.advance(3.1);
    EXPECT_EQ(dump().find("notice: "), std::string::npos);
    // Nothing runs, so the next tap, with the internet back, sends.
    app.runtime.reachability().setStatus(platform::NetworkStatus::ReachableViaWiFi);
    tapRow(kHTTPRow);
    EXPECT_EQ(requestsSent(), 1u);
}

TEST_F(StreamRequestTest, ATransportFailureTakesTheMenusFailurePath) {
    // cannotConnect() makes the request fail in transport instead of returning a body.
    app.runtime.network().reply(
        kStreamPath, Reply{.failure = platform::headless::ScriptedNetwork::cannotConnect()});
    tapAndAnswer(kSocketsRow);
    // The failure path logs "error3" and shows "Request Error". No response body is logged.
    EXPECT_TRUE(app.runtime.log().contains("error3"));
    EXPECT_NE(dump().find("hud: Request Error\n"), std::string::npos) << dump();
    EXPECT_FALSE(app.runtime.log().contains("the streaming video response is"));
    // Idle again: the next tap sends.
    app.advance(3.1);
    tapRow(kSocketsRow);
    EXPECT_EQ(requestsSent(), 2u);
}

TEST_F(StreamRequestTest, TheDelaysEndWithTheMenu) {
    answerWith(successWith({kCarA}));
    tapAndAnswer(kHTTPRow);
    // Logging out during the 3 s single-device delay must cancel the pending open. The default is
    // stored only when the screen opens, so it stays unset too.
    menu()->logout();
    app.advance(5);
    EXPECT_EQ(streams(), nullptr);
    EXPECT_EQ(storedDefault(), std::nullopt);
}

}  // namespace
