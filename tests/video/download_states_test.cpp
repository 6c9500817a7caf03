// What the videos lists show of each row's download: the state of a row made of several
// clips, and the rows following a download's life in virtual time (waiting, downloading with
// its percentage, stored, failed with its reason in the dump); and the row's title, which
// takes a wider row's room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "platform/automation/screen_dump.h"
#include "service/service_settings.h"
#include "tests/support/headless_app.h"
#include "video/clip_state.h"
#include "video/videos_list_view_controller.h"

namespace {

using Phase = video::ClipState::Phase;
using Reply = platform::headless::ScriptedNetwork::Reply;
using video::ClipState;

TEST(RowStateTest, AFailureComesFirstThenADownloadThenWaitingAndStoredOnlyWhenAllAre) {
    const ClipState stored{Phase::Stored, 0, {}};
    const ClipState waiting{Phase::Waiting, 0, {}};
    const ClipState remote{};
    const ClipState failed{Phase::Failed, 0, "HTTP status 500"};
    const ClipState half{Phase::Downloading, 50, {}};
    const struct {
        std::vector<ClipState> clips;
        std::string text;
        std::string reason;
    } cases[] = {
        {{}, "", ""},
        {{stored}, "stored", ""},
        {{stored, stored, stored, stored}, "stored", ""},
        {{stored, half, waiting, waiting}, "downloading 37%", ""},
        {{half}, "downloading 50%", ""},
        {{stored, waiting}, "waiting", ""},
        {{stored, waiting, failed}, "failed", "HTTP status 500"},
        {{half, failed}, "failed", "HTTP status 500"},
        // A clip only on the service and none on its way: nothing to say.
        {{stored, remote}, "", ""},
        {{remote}, "", ""},
    };
    for (const auto& c : cases) {
        const ClipState row = video::rowState(c.clips);
        EXPECT_EQ(video::stateText(row), c.text) << c.clips.size();
        EXPECT_EQ(row.reason, c.reason);
    }
}

class DownloadStatesTest : public ::testing::Test {
  protected:
    DownloadStatesTest() {
        std::string clips;
        for (int cam = 1; cam <= 3; ++cam)
            clips += "<video><name>unit7 cam" + std::to_string(cam) + "</name><url>" +
                     clipURL(cam) + "</url><cam>" + std::to_string(cam) + "</cam></video>";
        app.runtime.network().reply(
            "getVideos.php", Reply{.body = "<response><status>success</status><videos>" + clips +
                                           "</videos></response>"});
        // Camera 1 comes in four pieces, a second apart; camera 2 the service cannot give.
        app.runtime.network().reply(clipURL(1), Reply{.body = "abcd", .delay = 1, .chunkSize = 1});
        app.runtime.network().reply(clipURL(2), Reply{.status = 500, .body = "down", .delay = 1});
        app.runtime.network().reply(clipURL(3), Reply{.body = "clip", .delay = 1});
        app.rememberSignIn("demo", "pw");
    }
    static std::string clipURL(int cam) {
        return service::videoFolderURL() + "unit7_" + std::to_string(cam) + "_900.mp4";
    }
    // The state line of each row, as the dump shows them.
    std::vector<std::string> states() {
        std::vector<std::string> lines;
        std::istringstream dump(platform::automation::dumpScreen());
        for (std::string line; std::getline(dump, line);)
            if (line.starts_with("label: ") && (line.find("stored") != std::string::npos ||
                                                line.find("waiting") != std::string::npos ||
                                                line.find("downloading") != std::string::npos ||
                                                line.find("failed") != std::string::npos))
                lines.push_back(line.substr(7));
        return lines;
    }
    void openList(bool mux) {
        app.launch();
        app.advance(1);
        auto* menu = dynamic_cast<MainMenuViewController*>(app.visibleScreen());
        ASSERT_NE(menu, nullptr);
        menu->openVideosList(mux);
        app.advance(0.5);
    }

    testing_support::HeadlessApp app{wendleBrand()};
};

TEST_F(DownloadStatesTest, ThePlainRowsFollowEachClipFromWaitingToStoredOrFailed) {
    // The menu's fetch answered at once; the first download starts 3 s after it.
    openList(false);
    EXPECT_EQ(states(), (std::vector<std::string>{"waiting", "waiting", "waiting"}));
    app.advance(3);  // camera 1 started, its first piece a second later
    EXPECT_EQ(states(), (std::vector<std::string>{"downloading 25%", "waiting", "waiting"}));
    app.advance(2);
    EXPECT_EQ(states(), (std::vector<std::string>{"downloading 75%", "waiting", "waiting"}));
    app.advance(5);  // stored; camera 2 asked for 3 s later and refused
    EXPECT_EQ(states(),
              (std::vector<std::string>{"stored", "failed | HTTP status 500", "waiting"}));
    app.advance(10);
    EXPECT_EQ(states(), (std::vector<std::string>{"stored", "failed | HTTP status 500", "stored"}));
}

TEST_F(DownloadStatesTest, TheTitleTakesTheWidthARowHasBeyondThePhonesAndShrinksBeforeItIsCut) {
    openList(false);
    const auto titleWidth = [&] {
        auto* list = dynamic_cast<VideosListViewController*>(app.visibleScreen());
        const auto& cells = list->videosList->visibleCells();
        return cells.empty() ? 0.0 : cells.begin()->second->labelWithTag(4001)->frame().width;
    };
    EXPECT_EQ(titleWidth(), 250);
    app.window().setBounds({568, 320});
    app.advance(0.1);
    EXPECT_EQ(titleWidth(), 250 + 568 - 320);
    auto* list = dynamic_cast<VideosListViewController*>(app.visibleScreen());
    EXPECT_EQ(
        list->videosList->visibleCells().begin()->second->labelWithTag(4001)->minimumFontSize(),
        11);
}

TEST_F(DownloadStatesTest, AMuxRowShowsItsClipsTogether) {
    openList(true);
    EXPECT_EQ(states(), std::vector<std::string>{"waiting"});
    app.advance(3);
    // One of three clips a quarter done.
    EXPECT_EQ(states(), std::vector<std::string>{"downloading 8%"});
    app.advance(20);
    EXPECT_EQ(states(), std::vector<std::string>{"failed | HTTP status 500"});
}

}  // namespace
