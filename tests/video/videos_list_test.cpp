// The videos list screen in virtual time: the cached list first and the fetched one after,
// "same response", the busy mark, the quiet refresh cycle, delete all, the pull-to-refresh
// header, and what a row opens in each mode.

#include "video/videos_list_view_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "platform/automation/automation_driver.h"
#include "platform/automation/screen_dump.h"
#include "platform/headless/headless_host.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/movie_player_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "service/service_settings.h"
#include "tests/support/headless_app.h"
#include "video/four_videos_view_controller.h"
#include "video/list_buffer.h"
#include "video/local_clips.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;
using platform::ui::PullRefreshState;

// Menu rows that open the list, as plain rows or as rows grouped into four-camera moments.
constexpr int kVideosRow = 2;
constexpr int kVideosMuxRow = 5;
constexpr double kAnswerDelay = 0.05;
constexpr const char* kVideosPath = "getVideos.php";
constexpr const char* kRemovePath = "removeAllVideos.php";

// Clip urls in the service's video folder, named by unit, camera and timestamp, the form the
// moment grouping reads.
std::string clipURL(int cam, int timestamp) {
    return service::videoFolderURL() + "unit7_" + std::to_string(cam) + "_" +
           std::to_string(timestamp) + ".mp4";
}
std::string clip(int cam, int timestamp) {
    return "<video><name>unit7 cam" + std::to_string(cam) + " at " + std::to_string(timestamp) +
           "</name><url>" + clipURL(cam, timestamp) + "</url><cam>" + std::to_string(cam) +
           "</cam><timestamp>" + std::to_string(timestamp) + "</timestamp></video>";
}
std::string answer(const std::string& clips) {
    return "<response><status>success</status><videos>" + clips + "</videos></response>";
}
// Three clips of one moment and one of another (made once the service's address is set).
std::string fourClips() {
    return answer(clip(1, 900) + clip(2, 902) + clip(3, 905) + clip(1, 2000));
}

// Loopback only: nothing opened by mistake leaves the machine.
Brand testBrand() {
    Brand brand = wendleBrand();
    brand.streamHost = "127.0.0.1";
    brand.directionsBaseURL = "http://127.0.0.1:8001/";
    return brand;
}

class VideosListTest : public ::testing::Test {
  protected:
    // Signs in automatically; the menu's own fetch answers with `menuAnswer` and writes the
    // list buffer file.
    void openMenu(bool autoUpdate, const std::string& menuAnswer = {}) {
        // With no answer given, the menu's fetch gets fourClips, so the buffer file holds four
        // clips before the list opens.
        answerVideos(menuAnswer.empty() ? fourClips() : menuAnswer);
        app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
        app.runtime.settings().setBool("isAutoLogin", true);
        app.runtime.settings().setBool("isAutoUpdate", autoUpdate);
        app.runtime.settings().setString("loggedUserName", "demo");
        app.runtime.secureStore().write("loggedPassword", "pw");
        app.launch();
        // One second covers sign-in and the menu's first answer.
        app.advance(1);
        ASSERT_NE(menu(), nullptr);
    }
    // The menu's row; the list's own request is answered by whatever rule is set then.
    VideosListViewController* openList(bool mux) {
        menu()->mainMenuTBVw->userDidTapRow({0, mux ? kVideosMuxRow : kVideosRow});
        // The list's opening request leaves during the tap, so requestsBefore already counts it,
        // and listRequests starts one back from there.
        opened = now();
        requestsBefore = app.runtime.network().requestsTo(kVideosPath).size();
        return list();
    }

    MainMenuViewController* menu() { return visible<MainMenuViewController>(); }
    VideosListViewController* list() { return visible<VideosListViewController>(); }
    template <class Screen>
    Screen* visible() {
        // Only the top screen is looked at; this is null once another screen covers the one asked
        // for.
        return dynamic_cast<Screen*>(app.visibleScreen());
    }
    void answerVideos(const std::string& body, double delay = kAnswerDelay) {
        app.runtime.network().reply(kVideosPath, Reply{.body = body, .delay = delay});
    }
    void failVideos() {
        app.runtime.network().reply(
            kVideosPath, Reply{.delay = kAnswerDelay,
                               .failure = platform::headless::ScriptedNetwork::cannotConnect()});
    }
    // The list's requests since it opened, by the times they left (relative to the opening).
    std::vector<double> listRequests() {
        std::vector<double> times;
        const auto all = app.runtime.network().requestsTo(kVideosPath);
        // Starts at the list's opening request, one before requestsBefore, so it needs openList to
        // have been called first.
        for (std::size_t i = requestsBefore - 1; i < all.size(); ++i)
            times.push_back(all[i].time - opened);
        return times;
    }
    // The text of the label with this tag in each visible cell, from top to bottom.
    std::vector<std::string> rowTexts(int tag) {
        std::vector<std::string> texts;
        for (const auto& [path, cell] : list()->videosList->visibleCells())
            texts.push_back(cell->labelWithTag(tag)->text());
        return texts;
    }
    double now() { return app.runtime.runLoop().now(); }
    std::string dump() { return platform::automation::dumpScreen(); }
    bool logged(const std::string& text) { return app.runtime.log().contains(text); }
    int linesWith(const std::string& text) {
        int count = 0;
        for (const auto& line : app.runtime.log().lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    platform::ui::MoviePlayerViewController* moviePlayer() {
        // The player is presented over the window's root controller, not pushed onto the stack.
        return dynamic_cast<platform::ui::MoviePlayerViewController*>(
            app.window().rootViewController()->presentedViewController());
    }
    platform::ui::AlertView* alert() { return app.window().visibleAlert(); }
    // True when the automation command, such as "pull 80" or "release", ran.
    bool run(const std::string& command) { return driver.runCommand(command).ok; }
    std::filesystem::path bufferPath() {
        return app.runtime.documentsDirectory() / video::listBufferFileName("demo");
    }

    // Declared before host and driver, which are built from it in declaration order.
    testing_support::HeadlessApp app{testBrand()};
    platform::headless::HeadlessHost host{app.runtime};
    std::ostringstream out;
    platform::automation::AutomationDriver driver{host, out};
    double opened = 0;
    std::size_t requestsBefore = 0;
};

TEST_F(VideosListTest, TheCachedListShowsFirstAndTheFetchedOneReplacesIt) {
    openMenu(false);
    // The list's own request is answered after 0.5 s, so the cached four clips are on screen
    // first.
    answerVideos(answer(clip(2, 3000)), 0.5);
    auto* screen = openList(false);
    ASSERT_NE(screen, nullptr);
    // The buffer file's text dropped the busy mark; the fetch goes on without it.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(rowTexts(4001).size(), 4u);
    // Plain rows show each clip's camera in answer order: 1, 2, 3, 1.
    EXPECT_EQ(rowTexts(4000), (std::vector<std::string>{"1", "2", "3", "1"}));
    EXPECT_TRUE(logged("Buffer filename: " + bufferPath().string()));
    EXPECT_TRUE(dump().find("screen: VideosListViewController") != std::string::npos);

    // After the answer, one clip is left, and the buffer file holds the new answer.
    app.advance(1);
    EXPECT_EQ(rowTexts(4001), (std::vector<std::string>{"unit7 cam2 at 3000"}));
    EXPECT_EQ(video::loadBuffer(bufferPath()), answer(clip(2, 3000)));
    EXPECT_EQ(screen->title(), "Videos");
    EXPECT_EQ(app.runtime.network().requestsTo(kVideosPath).back().tag, "GetVideos");
}

TEST_F(VideosListTest, WithoutBufferFileOrNetworkTheListStaysEmptyAndSaysSo) {
    // The menu's answer holds neither word, so no buffer is written; the removal below makes sure
    // of it.
    openMenu(false, "<response><status>none</status></response>");
    std::filesystem::remove(bufferPath());
    failVideos();
    auto* screen = openList(true);
    EXPECT_TRUE(logged("No data in Buffer filename: " + bufferPath().string()));
    // The missing file's turn dropped the busy mark too.
    EXPECT_FALSE(screen->isBusy());
    // 0.1 s lets the scripted failure, due after 0.05 s, arrive.
    app.advance(0.1);
    EXPECT_TRUE(dump().find("notice: Network Error!") != std::string::npos);
    EXPECT_TRUE(rowTexts(4001).empty());
    EXPECT_TRUE(logged("error"));
}

TEST_F(VideosListTest, TheSameAnswerAgainChangesNothingOnlyFromElevenCharacters) {
    openMenu(true);
    openList(false);
    // The buffer file's text is handled in full, so the same fetched answer is "same".
    app.advance(1);
    EXPECT_EQ(linesWith("same response.. nothing changed!"), 1);
    std::filesystem::remove(bufferPath());

    struct Step {
        const char* body;
        int sameLines;  // in total after the answer came twice more
    };
    // A 10-character answer never counts as the same, even when repeated; an 11-character one does
    // on its second arrival, taking the count from 1 to 2.
    const Step steps[] = {{"0123456789", 1}, {"0123456789a", 2}};
    std::size_t requests = listRequests().size();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.body);
        answerVideos(step.body);
        for (int time = 0; time < 2; ++time) {
            // Each refresh leaves 20 s after the re-arm that follows the last data.
            app.advance(VideosListViewController::kAutoUpdateDelay +
                        VideosListViewController::kRearmAfterData + 0.1);
            // Each wait yields exactly one more list request.
            EXPECT_EQ(listRequests().size(), ++requests);
        }
        EXPECT_EQ(linesWith("same response.. nothing changed!"), step.sameLines);
    }
    // Unchanged answers never rewrite the buffer file.
    EXPECT_FALSE(std::filesystem::exists(bufferPath()));
}

TEST_F(VideosListTest, TheQuietRefreshFollowsEachAnswerAndEndsWithTheScreen) {
    openMenu(true);
    auto* screen = openList(false);
    app.advance(1);
    // Opening request at once; then 20 s after opening, and 20 s after each re-arm 2 s past
    // the data; the quiet requests show no busy mark.
    // Looked at while the first quiet request is on its way.
    app.advance(19 + kAnswerDelay / 2);
    // At 20.025 s after opening, the second request is out and unanswered, with no overlay shown.
    ASSERT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(dump().find("hud: Loading..."), std::string::npos);
    // The clock is now 65 s after opening.
    app.advance(45 - kAnswerDelay / 2);
    const auto times = listRequests();
    ASSERT_EQ(times.size(), 4u);
    // Request times: 0, 20, 42.05 (20 + 0.05 answer + 2 re-arm + 20) and 64.1.
    EXPECT_NEAR(times[0], 0, 1e-9);
    EXPECT_NEAR(times[1], 20, 1e-9);
    EXPECT_NEAR(times[2], 20 + kAnswerDelay + 2 + 20, 1e-9);
    EXPECT_NEAR(times[3], 2 * (20 + kAnswerDelay + 2) + 20, 1e-9);

    // A failure re-arms 5 s later, after the "Network Error!" notice.
    failVideos();
    // The fifth request leaves at 86.15 and fails 0.05 s later; the sixth comes 5 + 20 s after
    // that failure.
    app.advance(22.1);
    ASSERT_EQ(listRequests().size(), 5u);
    EXPECT_TRUE(dump().find("notice: Network Error!") != std::string::npos);
    app.advance(25.1);
    ASSERT_EQ(listRequests().size(), 6u);
    EXPECT_NEAR(listRequests()[5] - listRequests()[4], kAnswerDelay + 5 + 20, 1e-9);

    // An answer without data re-arms nothing: the cycle stops.
    answerVideos("");
    app.advance(60);
    // One more request gets the empty answer, and then nothing follows for 60 s.
    EXPECT_EQ(listRequests().size(), 7u);
    EXPECT_FALSE(screen->isAutoUpdatePending());

    // A pull-down starts it again; leaving the screen ends it with its delayed calls.
    answerVideos(fourClips());
    // Releasing after the pull sends a request at once.
    ASSERT_TRUE(run("pull 80"));
    ASSERT_TRUE(run("release"));
    EXPECT_EQ(listRequests().size(), 8u);
    app.advance(3);
    // Three seconds cover the answer and the re-arm 2 s after it.
    EXPECT_TRUE(screen->isAutoUpdatePending());
    // Shows, after the pop, that the screen itself was freed.
    std::weak_ptr<platform::ui::ViewController> gone = screen->weak_from_this();
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
    // Another screen over the menu keeps the menu's own fetch quiet.
    app.runtime.network().reply("listDevices.php", Reply{.body = "<response/>"});
    menu()->mainMenuTBVw->userDidTapRow({0, 0});
    app.advance(120);
    EXPECT_TRUE(gone.expired());
    // The freed screen's delayed calls send nothing in 120 s.
    EXPECT_EQ(listRequests().size(), 8u);
}

TEST_F(VideosListTest, WithoutAutomaticUpdateOnlyTheOpeningRequestLeaves) {
    openMenu(false);
    openList(true);
    app.advance(120);
    EXPECT_EQ(listRequests().size(), 1u);
}

TEST_F(VideosListTest, ThePulledHeaderLoadsAndReturnsWhateverTheAnswer) {
    openMenu(false);
    auto* screen = openList(false);
    app.advance(1);
    auto& header = *screen->_refreshHeaderView;
    EXPECT_EQ(header.state(), PullRefreshState::Normal);
    // The header's label starts with "Last Updated: ".
    EXPECT_EQ(header.lastUpdatedLabel().text().rfind("Last Updated: ", 0), 0u);

    struct Case {
        const char* name;
        Reply reply;
    };
    // A new list, the same list, an error answer, a neither-word answer and a failure: in each
    // case the header goes back to Normal.
    const Case cases[] = {
        {"a new list", Reply{.body = answer(clip(1, 5000)), .delay = 0.5}},
        {"the same list", Reply{.body = answer(clip(1, 5000)), .delay = 0.5}},
        {"an error answer", Reply{.body = "<status>error</status>", .delay = 0.5}},
        {"neither word", Reply{.body = "<status>busy</status>", .delay = 0.5}},
        {"a failure",
         Reply{.delay = 0.5, .failure = platform::headless::ScriptedNetwork::cannotConnect()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.runtime.network().reply(kVideosPath, c.reply);
        const std::size_t before = listRequests().size();
        ASSERT_TRUE(run("pull 80"));
        EXPECT_EQ(header.state(), PullRefreshState::Pulling);
        // The session flag is set while pulling and cleared once loading ends.
        EXPECT_TRUE(app.delegate().session().pullforRefresh);
        ASSERT_TRUE(run("release"));
        EXPECT_EQ(header.state(), PullRefreshState::Loading);
        EXPECT_TRUE(screen->_reloading);
        // During loading, the table is inset by 60, so the header stays in view.
        EXPECT_EQ(screen->videosList->contentInsetTop(), 60);
        EXPECT_EQ(listRequests().size(), before + 1);
        // A pull's request shows the overlay, unlike a quiet refresh.
        EXPECT_TRUE(dump().find("hud: Loading...") != std::string::npos) << "a visible request";
        app.advance(1);
        EXPECT_EQ(header.state(), PullRefreshState::Normal);
        EXPECT_FALSE(screen->_reloading);
        EXPECT_EQ(screen->videosList->contentInsetTop(), 0);
        EXPECT_FALSE(app.delegate().session().pullforRefresh);
        // Error answers and the failure may leave an alert, which is closed so the next pull
        // starts clean.
        if (alert() != nullptr)
            alert()->dismissWithClickedButtonIndex(0);
    }
    // Only the first case changed the rows; the later ones left them as they were.
    EXPECT_EQ(rowTexts(4001), (std::vector<std::string>{"unit7 cam1 at 5000"}));
}

TEST_F(VideosListTest, DeleteAllAsksFirstAndClearsTheListItsBufferAndTheLocalCopies) {
    openMenu(true);
    answerVideos(fourClips(), 0.5);
    auto* screen = openList(true);
    app.advance(1);
    // Mux rows: the moment at 900 with three cameras and the one at 2000 with one.
    EXPECT_EQ(rowTexts(4000), (std::vector<std::string>{"3", "1"}));
    // While the quiet refresh runs, the trash is ignored.
    app.advance(VideosListViewController::kAutoUpdateDelay - 0.8);
    ASSERT_TRUE(screen->isBusy());
    EXPECT_EQ(dump().find("hud: Loading..."), std::string::npos);
    screen->trashBtn->action();
    // While busy, the trash brings no alert.
    EXPECT_EQ(alert(), nullptr);
    // Turns the setting off so that no later quiet request overlaps the deletion steps.
    app.delegate().session().isAutoUpdate = false;
    app.advance(1);

    screen->trashBtn->action();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Warning");
    EXPECT_EQ(alert()->message(), "Are you sure you want to delete all videos?");
    EXPECT_EQ(alert()->buttonTitles(), (std::vector<std::string>{"Cancel", "Yes"}));
    EXPECT_EQ(alert()->tag(), 3);
    // Cancel sends no removal request.
    alert()->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(logged("user pressed Button Indexed 0"));
    EXPECT_TRUE(app.runtime.network().requestsTo(kRemovePath).empty());

    // A refused removal keeps the rows.
    app.runtime.network().reply(kRemovePath, Reply{.body = "error", .delay = 0.5});
    screen->trashBtn->action();
    alert()->dismissWithClickedButtonIndex(1);
    EXPECT_TRUE(logged("user pressed Button Indexed 1"));
    EXPECT_TRUE(dump().find("hud: Deleting...") != std::string::npos);
    app.advance(1);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "Something went wrong");
    alert()->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(rowTexts(4000).size(), 2u);

    // The listed clips' copies on the phone go with them; another clip's copy stays.
    const auto documents = app.runtime.documentsDirectory();
    // Local copies are named with an underscore before the clip url's file name.
    const std::vector<std::string> listed = {"_unit7_1_900.mp4", "_unit7_2_902.mp4",
                                             "_unit7_3_905.mp4", "_unit7_1_2000.mp4"};
    for (const auto& name : listed)
        std::ofstream(documents / name) << "clip";
    // The copy of a clip that is not in the list.
    std::ofstream(documents / "_unit9_1_100.mp4") << "clip";
    app.runtime.network().reply(kRemovePath, Reply{.body = "success", .delay = 0.5});
    // After the removal, the list is asked for again and gets an empty list.
    answerVideos(answer(""), 0.5);
    screen->trashBtn->action();
    alert()->dismissWithClickedButtonIndex(1);
    // 0.6 s covers the removal's 0.5 s answer.
    app.advance(0.6);
    const auto removal = app.runtime.network().requestsTo(kRemovePath).back();
    EXPECT_EQ(removal.tag, "RemoveAllVideos");
    EXPECT_EQ(removal.url,
              "http://service.wendle.example/removeAllVideos.php?username=demo&password=pw");
    EXPECT_TRUE(rowTexts(4000).empty());
    for (const auto& name : listed)
        EXPECT_FALSE(std::filesystem::exists(documents / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(documents / "_unit9_1_100.mp4"));
    EXPECT_FALSE(std::filesystem::exists(bufferPath()));
    EXPECT_TRUE(logged("Buffer filename to remove: " + bufferPath().string()));
    // The list is asked for again, visibly, as after a pull-down.
    EXPECT_TRUE(screen->_reloading);
    EXPECT_TRUE(dump().find("hud: Loading...") != std::string::npos);
    app.advance(1);
    // The reload's answer ends the loading.
    EXPECT_FALSE(screen->_reloading);
    // An empty list takes no trash.
    screen->trashBtn->action();
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(VideosListTest, APlainRowPlaysItsClipFromThePhoneWhenItIsThere) {
    openMenu(false);
    answerVideos(answer(clip(1, 900) + clip(2, 902)));
    auto* screen = openList(false);
    app.advance(1);
    // Upper case in the URL still finds the lower-case local copy.
    std::ofstream(app.runtime.documentsDirectory() / "_unit7_1_900.mp4") << "clip";
    screen->tableData[0].videoUrl = service::videoFolderURL() + "UNIT7_1_900.mp4";

    struct Case {
        int row;
        std::string location;
    };
    // Row 0 has a local copy and plays it from a file URL; row 1 has none and plays its web url.
    const Case cases[] = {
        {0, "file://" + (app.runtime.documentsDirectory() / "_unit7_1_900.mp4").string()},
        {1, clipURL(2, 902)},
    };
    for (const Case& c : cases) {
        screen->videosList->userDidTapRow({0, c.row});
        auto* player = moviePlayer();
        ASSERT_NE(player, nullptr) << c.row;
        EXPECT_EQ(player->moviePlayer().url(), c.location);
        // The tapped row is deselected as the player opens.
        EXPECT_FALSE(screen->videosList->indexPathForSelectedRow().has_value());
        // Done closes the player before the next tap.
        ASSERT_TRUE(run("tap \"Done\""));
        app.advance(0.1);
    }
    // Only web clips play: any other location gives the player nothing.
    screen->tableData[1].videoUrl = "ftp://service.wendle.example/vid_ftp/x.mp4";
    screen->videosList->userDidTapRow({0, 1});
    auto* player = moviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->moviePlayer().url(), "");
}

TEST_F(VideosListTest, AMuxRowOpensTheFourCameraPlayerWithItsSlots) {
    openMenu(false);
    answerVideos(fourClips());
    auto* screen = openList(true);
    app.advance(1);
    EXPECT_EQ(rowTexts(4000), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(rowTexts(4001),
              (std::vector<std::string>{"unit7 cam1 at 900", "unit7 cam1 at 2000"}));
    // Mux rows are 50 high.
    EXPECT_EQ(screen->videosList->rectForRowAtIndexPath({0, 1}).height, 50);
    // A local copy exists for camera 2's clip only.
    std::ofstream(app.runtime.documentsDirectory() / "_unit7_2_902.mp4") << "clip";

    screen->videosList->userDidTapRow({0, 0});
    auto* player = visible<FourVideosViewController>();
    ASSERT_NE(player, nullptr);
    // Slot 0 is empty, slot 2 plays the local copy, and slots 1 and 3 play their web urls.
    EXPECT_EQ(player->mux_cams_urls0, std::nullopt);
    EXPECT_EQ(player->mux_cams_urls1, clipURL(1, 900));
    EXPECT_EQ(player->mux_cams_urls2,
              "file://" + (app.runtime.documentsDirectory() / "_unit7_2_902.mp4").string());
    EXPECT_EQ(player->mux_cams_urls3, clipURL(3, 905));
}

}  // namespace
