// The main menu's recorded-video work in virtual time: the clip-list fetch chain with and
// without automatic update, the answers' handling (download offers, the list buffer file),
// the "Record Video" request and its outcomes, and which request a failure belongs to.

#include "video/video_list_fetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "devices/devices_list_view_controller.h"
#include "platform/automation/screen_dump.h"
#include "platform/ui/navigation_controller.h"
#include "tests/support/headless_app.h"
#include "video/list_buffer.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;
using Outcome = platform::headless::ScriptedNetwork::Outcome;

// Row indices in the main menu's table: this row sends the "Record Video" request, and kSocketsRow
// sends the stream request and shows the "Connecting" overlay.
constexpr int kRecordVideoRow = 4;
constexpr int kSocketsRow = 6;
// Every scripted answer to a fetch arrives this long after its request left; the chain period and
// most advance() steps are built on it.
constexpr double kAnswerDelay = 0.05;
// The list is fetched again 10 s after each answer.
constexpr double kChainPeriod = 10 + kAnswerDelay;
// Paths the scripted network matches replies and recorded requests against: the clip-list fetch,
// the "Record Video" request and the stream request.
constexpr const char* kVideosPath = "getVideos.php";
constexpr const char* kManualPath = "request_manual_video.php";
constexpr const char* kStreamPath = "request_streaming_video.php";

// Builds one <video> element whose url is the folder address plus the name and ".mp4"; clipURL
// gives the same url, so offers can be compared with it.
std::string clip(const std::string& name, const std::string& cam) {
    return "<video><name>" + name + "</name><url>http://service.wendle.example/vid_ftp/" + name +
           ".mp4</url><cam>" + cam + "</cam><timestamp>1700000000</timestamp></video>";
}
std::string clipURL(const std::string& name) {
    return "http://service.wendle.example/vid_ftp/" + name + ".mp4";
}
// A success answer with clip a on camera 1 and clip b on camera 2, used wherever the content
// itself is not the point.
const std::string kTwoClips =
    "<?xml version=\"1.0\"?>\n<response><status>success</status><videos>" + clip("a", "1") +
    clip("b", "2") + "</videos></response>\n";

// The download queue as the fetch sees it.
class RecordingQueue : public video::ClipQueue {
  public:
    // An absent url is recorded as "(none)", so a clip without one still shows up as an offer in
    // the answer-words cases.
    void addToDownloadBuffer(const std::optional<std::string>& url) override {
        offers.push_back(url.value_or("(none)"));
    }
    // Counts how often a download round is asked for; the tests expect one per handled success
    // answer.
    void startTownloadTaskAfterAWhile() override { ++starts; }
    // Kept apart from plain offers by its "first " prefix.
    void offerFirst(const std::string& url) override { offers.push_back("first " + url); }

    std::vector<std::string> offers;
    int starts = 0;
};

// Loopback only: a stream screen opened by mistake never leaves the machine.
Brand testBrand(Brand brand = wendleBrand()) {
    brand.streamHost = "127.0.0.1";
    brand.directionsBaseURL = "http://127.0.0.1:8001/";
    return brand;
}

class VideoListFetchTest : public ::testing::Test {
  protected:
    // Signs in automatically as `user`. The first fetch leaves as the menu loads; the
    // queue is in place before its answer comes.
    // With `ownQueue`, the menu's own download queue takes the offers instead of `queue`.
    void openMenu(bool autoUpdate, const std::string& user = "demo", bool ownQueue = false) {
        // The login check is answered with success so that the automatic sign-in reaches the menu.
        app().runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
        app().runtime.settings().setBool("isAutoLogin", true);
        app().runtime.settings().setBool("isAutoUpdate", autoUpdate);
        app().runtime.settings().setString("loggedUserName", user);
        app().runtime.secureStore().write("loggedPassword", "p&w");
        app().launch();
        // Up to 500 steps of 0.01 s, so the menu gets at most 5 s of virtual time to appear after
        // launch.
        for (int step = 0; step < 500 && menu() == nullptr; ++step)
            app().advance(0.01);
        ASSERT_NE(menu(), nullptr);
        // Checked while the first answer is still on its way: exactly one fetch has left, and less
        // than kAnswerDelay has passed, so the queue below is set before any offer is made.
        ASSERT_EQ(fetches(), 1u);
        ASSERT_LT(now() - firstFetch(), kAnswerDelay);
        if (!ownQueue)
            fetch().setClipQueue(&queue);
    }
    // A fresh app over fresh stores, for a table of cases in one test.
    void restart(Brand brand = testBrand()) {
        // Clears the offers and starts left by the previous case; the old app is destroyed before
        // the new one is built, so two apps never run at once.
        queue = {};
        session_.reset();
        session_.emplace(std::move(brand));
    }

    testing_support::HeadlessApp& app() { return *session_; }
    void answerVideos(Reply reply) { app().runtime.network().reply(kVideosPath, std::move(reply)); }
    void answerVideos(const std::string& body) {
        answerVideos(Reply{.body = body, .delay = kAnswerDelay});
    }
    static Reply failing(double delay = kAnswerDelay) {
        return Reply{.delay = delay,
                     .failure = platform::headless::ScriptedNetwork::cannotConnect()};
    }

    // Walks the whole navigation stack rather than the visible screen, so the menu is still found
    // while coverMenu has another screen on top of it.
    MainMenuViewController* menu() {
        for (const auto& screen : app().delegate().iDNavCntrlr()->viewControllers())
            if (auto* found = dynamic_cast<MainMenuViewController*>(screen.get()))
                return found;
        return nullptr;
    }
    // Needs the menu to exist; menu() returns null before launch has shown it.
    video::VideoListFetch& fetch() { return menu()->videoListFetch; }
    void tapRow(int row) { menu()->mainMenuTBVw->userDidTapRow({0, row}); }
    // Another screen over the menu, and back.
    void coverMenu() {
        // The devices screen asks for its list when it opens, so an empty answer is scripted
        // before row 0 is tapped.
        app().runtime.network().reply("listDevices.php", Reply{.body = "<response/>"});
        tapRow(0);
        ASSERT_NE(dynamic_cast<DevicesListViewController*>(app().visibleScreen()), nullptr);
    }
    void uncoverMenu() { app().delegate().iDNavCntrlr()->popViewControllerAnimated(true); }

    // The times at which each clip-list request left, in the order sent, whether it was answered
    // or failed.
    std::vector<double> fetchTimes() {
        std::vector<double> times;
        for (const auto& request : app().runtime.network().requestsTo(kVideosPath))
            times.push_back(request.time);
        return times;
    }
    std::size_t fetches() { return fetchTimes().size(); }
    double firstFetch() { return fetchTimes().at(0); }
    double now() { return app().runtime.runLoop().now(); }
    // Moves the clock to `seconds` after the first fetch.
    void advanceTo(double seconds) { app().advance(firstFetch() + seconds - now()); }
    std::string dump() { return platform::automation::dumpScreen(); }
    bool logged(const std::string& text) { return app().runtime.log().contains(text); }
    // Counts lines that contain the text, not occurrences within a line.
    int linesWith(const std::string& text) {
        int count = 0;
        for (const auto& line : app().runtime.log().lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    std::filesystem::path bufferPath(const std::string& user = "demo") {
        return app().runtime.documentsDirectory() / video::listBufferFileName(user);
    }

    RecordingQueue queue;  // outlives the menu that points at it

  private:
    // Optional, so that restart() can destroy one app and build another in place; the first app is
    // built along with the fixture.
    std::optional<testing_support::HeadlessApp> session_{std::in_place, testBrand()};
};

// Each gap between two fetches is one answer's delay plus the 10 s.
void expectChainPeriod(const std::vector<double>& times) {
    // Starts at 1 so each fetch is compared with the one before it; a list of zero or one time
    // checks nothing.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], kChainPeriod, 1e-6) << "fetch " << i;
}

TEST_F(VideoListFetchTest, WithAutomaticUpdateTheFetchRepeatsTenSecondsAfterEachAnswerOrFailure) {
    answerVideos(kTwoClips);
    openMenu(true);
    // With P = kChainPeriod, fetches leave at 0, P, 2P and on up to 5P; 1 s past 5P, all six have
    // left and the last one has been answered.
    advanceTo(5 * kChainPeriod + 1);
    EXPECT_EQ(fetches(), 6u);
    expectChainPeriod(fetchTimes());
    for (const auto& request : app().runtime.network().requestsTo(kVideosPath)) {
        // The password's & is sent as %26; the log line checked below carries the URL's start, but
        // the encoded password never appears in the log.
        EXPECT_EQ(request.url,
                  "http://service.wendle.example/getVideos.php?username=demo&"
                  "password=p%26w");
        EXPECT_EQ(request.tag, "GetVideos");
    }
    EXPECT_TRUE(logged("GetVideos URL: http://service.wendle.example/getVideos.php?"));
    EXPECT_FALSE(logged("p%26w"));

    // Failures keep the chain going at the same pace.
    answerVideos(failing());
    advanceTo(8 * kChainPeriod + 1);
    EXPECT_EQ(fetches(), 9u);
    expectChainPeriod(fetchTimes());
    EXPECT_EQ(linesWith("error3"), 3);

    // The setting is read at each answer: switched off, the chain ends after the next one.
    app().delegate().session().isAutoUpdate = false;
    app().advance(10 * kChainPeriod);
    EXPECT_EQ(fetches(), 10u);
}

TEST_F(VideoListFetchTest, WithoutAutomaticUpdateOneFetchIsAll) {
    // One case for an answer and one for a failure; restart() gives each case a fresh app, so the
    // fetch counts don't add up across cases.
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {{"answer", Reply{.body = kTwoClips, .delay = kAnswerDelay}},
                 {"failure", failing()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        answerVideos(c.reply);
        openMenu(false);
        app().advance(100);
        EXPECT_EQ(fetches(), 1u);
    }
}

TEST_F(VideoListFetchTest, WhileAnotherScreenIsOnTopNoFetchLeavesButTheRecheckGoesOn) {
    answerVideos(kTwoClips);
    openMenu(true);
    // Lets the first answer arrive before the menu is covered.
    app().advance(kAnswerDelay + 0.5);
    coverMenu();
    // 45 s spans four chain periods, yet no fetch leaves while the devices screen is on top.
    app().advance(45);
    EXPECT_EQ(fetches(), 1u);

    // Back on top: the next re-check, within 10 s, fetches again and the chain resumes.
    const double back = now();
    uncoverMenu();
    app().advance(10);
    ASSERT_EQ(fetches(), 2u);
    // The fetch comes at the next re-check, so no more than 10 s after the menu is back on top.
    EXPECT_LE(fetchTimes()[1] - back, 10.0);
    // Two more periods after the resumed fetch bring fetches three and four.
    app().advance(2 * kChainPeriod + 0.01);
    EXPECT_EQ(fetches(), 4u);
}

TEST_F(VideoListFetchTest, WithoutAutomaticUpdateAHiddenMenuEndsTheChainAtOnce) {
    answerVideos(kTwoClips);
    openMenu(false);
    app().advance(1);
    coverMenu();
    // Asked for directly while covered: with the setting off, nothing leaves, and uncovering the
    // menu brings no later fetch.
    fetch().callWSForVideos();
    app().advance(30);
    uncoverMenu();
    app().advance(30);
    EXPECT_EQ(fetches(), 1u);
}

TEST_F(VideoListFetchTest, EveryAnswerIsHandledInFullEvenWhenItRepeatsTheLastOne) {
    answerVideos(kTwoClips);
    openMenu(true);
    advanceTo(1);
    // Offers follow the order of the clips in the answer.
    EXPECT_EQ(queue.offers, (std::vector<std::string>{clipURL("a"), clipURL("b")}));
    // Removing the file shows that the second, identical answer is written again rather than
    // skipped as unchanged.
    ASSERT_TRUE(std::filesystem::remove(bufferPath()));

    advanceTo(kChainPeriod + 1);
    ASSERT_EQ(fetches(), 2u);
    EXPECT_EQ(queue.offers,
              (std::vector<std::string>{clipURL("a"), clipURL("b"), clipURL("a"), clipURL("b")}));
    // One download round per answer, and two answers came.
    EXPECT_EQ(queue.starts, 2);
    EXPECT_EQ(video::loadBuffer(bufferPath()), kTwoClips);
    EXPECT_EQ(fetch().buffer_file_path, bufferPath().string());
    EXPECT_TRUE(logged("Buffer filename: " + bufferPath().string()));
    EXPECT_TRUE(logged("the video parsing response is <?xml"));
}

TEST_F(VideoListFetchTest, AnAnswersWordsDecideWhatHappens) {
    // Success wins over error when both words appear. A clip without a url still makes an offer.
    // Error logs and does nothing else. A body with neither word, an empty body, or one with a
    // non-ASCII byte is dropped with no offers, no start and no file.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> offers;
        int starts;
        bool written;
        bool errorLogged;
    } cases[] = {
        {"clips", kTwoClips, {clipURL("a"), clipURL("b")}, 1, true, false},
        {"success without clips",
         "<response><status>success</status></response>",
         {},
         1,
         true,
         false},
        {"success and error",
         "<r>success error" + clip("c", "3") + "</r>",
         {clipURL("c")},
         1,
         true,
         false},
        {"a clip without url",
         "<r>success<video><name>x</name></video></r>",
         {"(none)"},
         1,
         true,
         false},
        {"error",
         "<response><status>error</status>" + clip("d", "1") + "</response>",
         {},
         0,
         false,
         true},
        {"neither word", "<response>" + clip("e", "1") + "</response>", {}, 0, false, false},
        {"empty", "", {}, 0, false, false},
        {"not ASCII", "success caf\xE9" + clip("f", "1"), {}, 0, false, false},
    };
    // Each case gets a fresh app and a single fetch, since automatic update is off, plus 1 s for
    // the answer to be handled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        answerVideos(c.body);
        openMenu(false);
        app().advance(1);
        EXPECT_EQ(queue.offers, c.offers);
        EXPECT_EQ(queue.starts, c.starts);
        // Written with the answer exactly, or not at all.
        EXPECT_EQ(video::loadBuffer(bufferPath()),
                  c.written ? std::optional<std::string>(c.body) : std::nullopt);
        // Only the error case logs this line, and the line carries the body from its start.
        EXPECT_EQ(logged("error in the response <response><status>error"), c.errorLogged);
    }
}

TEST_F(VideoListFetchTest, NoTextAndNoRequestStandsForAMissingBufferFile) {
    openMenu(false);
    app().advance(1);
    // Null text and a null request are how a missing buffer file is handled; both log as "(null)",
    // and no download round starts.
    fetch().parseVideosResponse(std::nullopt, nullptr);
    EXPECT_TRUE(logged("the video parsing response is (null)"));
    EXPECT_TRUE(logged("No data in Buffer filename: (null)"));
    EXPECT_EQ(queue.starts, 0);
}

TEST_F(VideoListFetchTest, TheBufferFileIsNamedSafelyAfterTheSignedInUser) {
    // The user name is escaped into the file name: / becomes %2F, the dot at the start of ".x"
    // becomes %2E, and % itself becomes %25.
    const struct {
        const char* user;
        const char* file;
    } cases[] = {{"demo", "video_list_buffer-demo.xml"},
                 {"a/b", "video_list_buffer-a%2Fb.xml"},
                 {".x", "video_list_buffer-%2Ex.xml"},
                 {"5%", "video_list_buffer-5%25.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        restart();
        answerVideos(kTwoClips);
        openMenu(false, c.user);
        app().advance(1);
        const auto path = app().runtime.documentsDirectory() / c.file;
        EXPECT_EQ(video::loadBuffer(path), kTwoClips);
        EXPECT_EQ(fetch().buffer_file_path, path.string());
    }
}

TEST_F(VideoListFetchTest, OnlyTheTessaroBuildKeepsTheFetchURLOutOfTheLog) {
    // The default brand logs the fetch URL; the second brand's build leaves that line out but
    // still logs the parsed response.
    const struct {
        Brand brand;
        bool logsURL;
    } cases[] = {{testBrand(wendleBrand()), true}, {testBrand(tessaroBrand()), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand.displayName);
        restart(c.brand);
        answerVideos(kTwoClips);
        openMenu(false);
        app().advance(1);
        EXPECT_EQ(fetches(), 1u);
        EXPECT_EQ(logged("GetVideos URL: "), c.logsURL);
        EXPECT_TRUE(logged("the video parsing response is"));
    }
}

TEST_F(VideoListFetchTest, RecordVideoShowsTheOutcomeTheFirstWordFoundGives) {
    // Success is looked for first, then already, then error: "error already success" still issues,
    // and "error: already queued" counts as a previous request. The match is case-sensitive, so
    // "Success ERROR" matches nothing, and the overlay ends without a message, as it does for an
    // empty body.
    const struct {
        const char* body;
        const char* message;  // nullptr: the overlay ends without one
    } cases[] = {
        {"<r>success</r>", "Request Issued!"},
        {"<r>error already success</r>", "Request Issued!"},
        {"<r>already</r>", "Handling previous request"},
        {"<r>error: already queued</r>", "Handling previous request"},
        {"<r>error</r>", "Error connecting to device!"},
        {"<r>Success ERROR</r>", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        restart();
        app().runtime.network().reply(kManualPath, Reply{.body = c.body, .delay = kAnswerDelay});
        openMenu(false);
        app().advance(1);
        // The token's space is sent as %20 in the query checked below.
        app().delegate().session().dToken = "tok 1";
        tapRow(kRecordVideoRow);
        // The "Requesting..." overlay shows at the tap, before any answer, and the tapped row is
        // deselected at once.
        EXPECT_NE(dump().find("hud: Requesting..."), std::string::npos) << dump();
        EXPECT_FALSE(menu()->mainMenuTBVw->indexPathForSelectedRow().has_value());
        // Just past the answer's delay, so the outcome overlay is up and its time has not run out.
        app().advance(kAnswerDelay + 0.001);

        const auto sent = app().runtime.network().requestsTo(kManualPath);
        ASSERT_EQ(sent.size(), 1u);
        // The query has a fixed order: user, password, token, then the device's vendor identifier.
        const std::string query = "username=demo&password=p%26w&token=tok%201&deviceid=" +
                                  app().runtime.environment().device.identifierForVendor;
        EXPECT_EQ(sent[0].url,
                  std::string("http://service.wendle.example/") + kManualPath + "?" + query);
        EXPECT_EQ(sent[0].tag, "User Video");
        EXPECT_TRUE(logged(std::string("RequestVideo Url=http://service.wendle.example/") +
                           kManualPath + "?username=demo&password="));
        // The log shows the URL only up to "password=", never the value.
        EXPECT_FALSE(logged("p%26w"));
        EXPECT_TRUE(logged(std::string("the response is ") + c.body));
        if (c.message != nullptr) {
            EXPECT_NE(dump().find(std::string("hud: ") + c.message), std::string::npos) << dump();
            // The outcome overlay is gone within 3.1 s, so no overlay is left in either branch.
            app().advance(3.1);
        }
        EXPECT_EQ(dump().find("hud: "), std::string::npos) << dump();
    }
}

TEST_F(VideoListFetchTest, RecordVideoWithoutInternetOnlyAlerts) {
    openMenu(false);
    app().advance(1);
    // With the network marked unreachable, the tap only shows an alert and sends nothing.
    app().runtime.reachability().setStatus(platform::NetworkStatus::NotReachable);
    tapRow(kRecordVideoRow);
    app().advance(1);
    EXPECT_NE(dump().find("alert: Connection Alert | Please check internet connection | OK"),
              std::string::npos)
        << dump();
    EXPECT_EQ(dump().find("hud: "), std::string::npos);
    EXPECT_TRUE(app().runtime.network().requestsTo(kManualPath).empty());
}

TEST_F(VideoListFetchTest, AFailedFetchLeavesTheOverlayOfARequestOnItsWay) {
    answerVideos(kTwoClips);
    openMenu(true);
    // The first answer is handled; the chain's next fetch is due one period after the first.
    app().advance(kAnswerDelay + 1);
    // The stream request is slow; the next fetch fails meanwhile.
    app().runtime.network().reply(kStreamPath, Reply{.body = "<r>error</r>", .delay = 20});
    answerVideos(failing());
    tapRow(kSocketsRow);
    app().advance(kChainPeriod);
    ASSERT_EQ(fetches(), 2u);
    EXPECT_EQ(app().runtime.network().requestsTo(kVideosPath)[1].outcome, Outcome::Failed);
    EXPECT_TRUE(logged("error3"));
    // The fetch's failure leaves the stream request's "Connecting" overlay in place.
    EXPECT_NE(dump().find("hud: Connecting"), std::string::npos) << dump();
    // The stream request's own answer still ends its overlay.
    app().advance(10);
    EXPECT_NE(dump().find("hud: Error requesting a stream!"), std::string::npos) << dump();
}

TEST_F(VideoListFetchTest, AnyOtherFailedRequestEndsItsOwnOverlayAndStartsNoSecondChain) {
    answerVideos(kTwoClips);
    openMenu(true);
    app().advance(kAnswerDelay);
    // Both row requests now fail, while the clip fetch keeps its success answer.
    app().runtime.network().reply(kManualPath, failing());
    app().runtime.network().reply(kStreamPath, failing());
    const int rows[] = {kRecordVideoRow, kSocketsRow, kRecordVideoRow, kSocketsRow};
    for (int row : rows) {
        SCOPED_TRACE(row);
        // 4 s between taps keeps each overlay and each failure apart.
        app().advance(4);
        tapRow(row);
        app().advance(kAnswerDelay + 0.001);
        EXPECT_NE(dump().find("hud: Request Error"), std::string::npos) << dump();
    }
    // Only the four row requests fail, and each logs "error3" once.
    EXPECT_EQ(linesWith("error3"), 4);
    // Eight fetches by 7P + 1 at an even pace show that no failed row request started a fetch of
    // its own.
    advanceTo(7 * kChainPeriod + 1);
    // One chain only: the fetches keep their single pace.
    EXPECT_EQ(fetches(), 8u);
    expectChainPeriod(fetchTimes());
}

TEST_F(VideoListFetchTest, TheMenusOwnQueueCopiesTheListedClipsToThePhone) {
    answerVideos(kTwoClips);
    // Any request whose path holds "vid_ftp/" gets the clip bytes after 0.5 s.
    app().runtime.network().reply("vid_ftp/", Reply{.body = "clip bytes", .delay = 0.5});
    openMenu(false, "demo", true);
    // The answer, 3 s to the first download, then 3 s after each one.
    app().advance(kAnswerDelay + 3 + 0.5 + 3 + 0.5 + 0.1);
    // Each local copy is named with an underscore before the last path part of the clip's url.
    for (const char* name : {"_a.mp4", "_b.mp4"})
        EXPECT_TRUE(std::filesystem::exists(app().runtime.documentsDirectory() / name)) << name;
    EXPECT_TRUE(menu()->downloadQueue->files_todownload.empty());
}

}  // namespace
