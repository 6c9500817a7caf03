// "Auto Update" switched in the settings, as a user does it, in virtual time: switched on,
// the menu's clip-list fetch chain starts when the menu is back on top and goes on at its
// interval, one chain however often the user comes and goes; switched off, the chain ends
// as described (at the next answer, failure or hidden attempt) and coming back starts none.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "platform/automation/automation_driver.h"
#include "platform/headless/headless_host.h"
#include "settings/settings_view_controller.h"
#include "tests/support/headless_app.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;

constexpr const char* kVideosPath = "getVideos.php";
constexpr double kAnswerDelay = 0.05;
// The list is fetched again 10 s after each answer.
constexpr double kChainPeriod = 10 + kAnswerDelay;
const std::string kClips =
    "<response><status>success</status><videos><video><name>a</name>"
    "<url>http://service.wendle.example/vid_ftp/a.mp4</url><cam>1</cam></video></videos>"
    "</response>";

// Loopback only: nothing opened by mistake leaves the machine.
Brand testBrand() {
    Brand brand = wendleBrand();
    brand.streamHost = "127.0.0.1";
    brand.directionsBaseURL = "http://127.0.0.1:8001/";
    return brand;
}

// One chain: the fetches from `first` on keep its single pace.
void expectOneChain(const std::vector<double>& times, std::size_t first) {
    for (std::size_t i = first + 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], kChainPeriod, 1e-6) << "fetch " << i;
}

class AutoUpdateTest : public ::testing::Test {
  protected:
    // Signs in automatically with "Auto Update" as given; the first fetch leaves as the menu
    // loads. The clips' downloads are answered with an error, so that none is stored.
    void signIn(bool autoUpdate, double answerDelay = kAnswerDelay) {
        app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
        app.runtime.network().reply(kVideosPath, Reply{.body = kClips, .delay = answerDelay});
        app.runtime.network().reply("vid_ftp/", Reply{.status = 404});
        app.runtime.settings().setBool("isAutoLogin", true);
        app.runtime.settings().setBool("isAutoUpdate", autoUpdate);
        app.runtime.settings().setString("loggedUserName", "demo");
        app.runtime.secureStore().write("loggedPassword", "pw");
        app.launch();
        for (int step = 0; step < 500 && menu() == nullptr; ++step)
            app.advance(0.01);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(fetches(), 1u);
    }

    // One automation command, as a script would give it.
    void run(const std::string& command) {
        const auto result = driver.runCommand(command);
        ASSERT_TRUE(result.ok) << command << ": " << result.error;
    }
    void openSettings() {
        run("tap \"Settings\"");
        ASSERT_NE(dynamic_cast<SettingsViewController*>(app.visibleScreen()), nullptr);
    }
    void toggleAutoUpdate() { run("tap \"Auto Update\""); }
    void back() {
        run("back");
        ASSERT_EQ(app.visibleScreen(), menu());
    }

    MainMenuViewController* menu() {
        for (const auto& screen : app.delegate().iDNavCntrlr()->viewControllers())
            if (auto* found = dynamic_cast<MainMenuViewController*>(screen.get()))
                return found;
        return nullptr;
    }
    std::vector<double> fetchTimes() {
        std::vector<double> times;
        for (const auto& request : app.runtime.network().requestsTo(kVideosPath))
            times.push_back(request.time);
        return times;
    }
    std::size_t fetches() { return fetchTimes().size(); }
    double now() { return app.runtime.runLoop().now(); }
    void switchOffThenOn(double inSettings, std::size_t extra);

    testing_support::HeadlessApp app{testBrand()};
    platform::headless::HeadlessHost host{app.runtime};
    std::ostringstream out;
    platform::automation::AutomationDriver driver{host, out};
};

TEST_F(AutoUpdateTest, SwitchedOnInTheSettingsTheFetchChainStartsOnTheWayBack) {
    signIn(false);
    app.advance(30);
    EXPECT_EQ(fetches(), 1u) << "without automatic update one fetch is all";

    openSettings();
    toggleAutoUpdate();
    EXPECT_TRUE(app.delegate().session().isAutoUpdate);
    EXPECT_EQ(app.runtime.settings().boolForKey("isAutoUpdate"), true);
    app.advance(30);
    EXPECT_EQ(fetches(), 1u) << "nothing leaves while the settings are on top";

    const double backAt = now();
    back();
    ASSERT_EQ(fetches(), 2u) << "the menu's appear event starts the chain";
    EXPECT_NEAR(fetchTimes()[1], backAt, 1e-9);
    app.advance(4 * kChainPeriod + 1);
    EXPECT_EQ(fetches(), 6u);
    expectOneChain(fetchTimes(), 1);
    for (const auto& request : app.runtime.network().requestsTo(kVideosPath))
        EXPECT_EQ(request.url,
                  "http://service.wendle.example/getVideos.php?username=demo&password=pw");

    // Coming and going while the chain runs starts no second one: the menu's appear events
    // find it running, with its next attempt pending or with a fetch on its way.
    const struct {
        const char* name;
        double after;  // seconds after the last fetch
    } visits[] = {{"attempt pending", 3}, {"fetch on its way", kChainPeriod + 0.01}};
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.name);
        app.advance(fetchTimes().back() + visit.after - now());
        const std::size_t before = fetches();
        openSettings();
        app.advance(0.01);
        back();
        EXPECT_EQ(fetches(), before) << "no fetch on the way back";
        EXPECT_TRUE(menu()->videoListFetch.isChainRunning());
    }
    app.advance(5 * kChainPeriod);
    EXPECT_EQ(fetches(), 12u);
    expectOneChain(fetchTimes(), 1);
}

TEST_F(AutoUpdateTest, AnAnswerThatComesWhileTheSettingsAreOnTopStartsTheChainOnce) {
    // The first fetch is slow: automatic update is on by the time it answers, so its answer
    // re-arms the chain, and the menu's appear event then finds it running.
    signIn(false, 5);
    openSettings();
    toggleAutoUpdate();
    app.advance(2);
    back();
    EXPECT_EQ(fetches(), 1u) << "the first fetch is still on its way";
    app.runtime.network().reply(kVideosPath, Reply{.body = kClips, .delay = kAnswerDelay});
    app.advance(3 + 10 + 4 * kChainPeriod + 1);
    ASSERT_EQ(fetches(), 6u);
    // The slow answer, then 10 s; then the chain's pace.
    EXPECT_NEAR(fetchTimes()[1] - fetchTimes()[0], 5 + 10, 1e-6);
    expectOneChain(fetchTimes(), 1);
}

// Switched off in the settings while the chain waits, after `inSettings` seconds there the
// user goes back: `extra` more fetches leave, then none. Switched on again, one chain runs,
// as after a sign-in with it on.
void AutoUpdateTest::switchOffThenOn(double inSettings, std::size_t extra) {
    signIn(true);
    app.advance(kAnswerDelay + 1);
    openSettings();
    toggleAutoUpdate();
    EXPECT_FALSE(app.delegate().session().isAutoUpdate);
    const std::size_t atSwitch = fetches();
    app.advance(inSettings);
    back();
    app.advance(10 * kChainPeriod);
    EXPECT_EQ(fetches(), atSwitch + extra);
    EXPECT_FALSE(menu()->videoListFetch.isChainRunning());

    openSettings();
    toggleAutoUpdate();
    back();
    app.advance(3 * kChainPeriod + 1);
    EXPECT_EQ(fetches(), atSwitch + extra + 4);
    expectOneChain(fetchTimes(), atSwitch + extra);
}

TEST_F(AutoUpdateTest, SwitchedOffTheNextAttemptFindingTheMenuHiddenEndsTheChain) {
    switchOffThenOn(30, 0);
}

TEST_F(AutoUpdateTest, SwitchedOffTheNextAnswerEndsTheChain) {
    // Back before the next attempt: it fetches once more, and its answer ends the chain.
    switchOffThenOn(1, 1);
}

TEST_F(AutoUpdateTest, OffAndOnAgainWhileTheChainWaitsKeepsOneChain) {
    signIn(true);
    app.advance(kAnswerDelay + 1);
    openSettings();
    toggleAutoUpdate();
    toggleAutoUpdate();
    EXPECT_TRUE(app.delegate().session().isAutoUpdate);
    app.advance(2);
    back();
    app.advance(6 * kChainPeriod);
    EXPECT_EQ(fetches(), 7u);
    expectOneChain(fetchTimes(), 0);
}

}  // namespace
