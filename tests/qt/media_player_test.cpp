// Qt Multimedia behind the player model: a real clip loads and plays, from a file or over
// http; a bad location, a server that answers with an error, a redirect to a less safe
// scheme or a server that never answers fails rather than hanging; and the full-screen
// player's Done works in the host.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/qt/qt_blocking_fetcher.h"
#include "platform/qt/qt_media.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/thread_pool_workers.h"
#include "platform/qt/widgets/video_widget.h"
#include "platform/ui/movie_player_view_controller.h"
#include "platform/ui/player.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/host_fixture.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::PlayerStatus;
using platform::ui::Player;
using qt_testing::LoopbackHttpServer;
using Behaviour = LoopbackHttpServer::Behaviour;

constexpr double kHour = 3600;  // a load limit no test reaches

// A loopback server with an event loop of its own: the ffmpeg backend opens a source
// blocking on the main thread, which then could not serve it.
template <typename Server>
class OnItsOwnThread {
  public:
    OnItsOwnThread() {
        context_.moveToThread(&thread_);
        thread_.start();
        run([this] { server_.emplace(); });
    }
    ~OnItsOwnThread() {
        run([this] { server_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    OnItsOwnThread(const OnItsOwnThread&) = delete;
    OnItsOwnThread& operator=(const OnItsOwnThread&) = delete;

    // Calls `use` with the server on its thread, and waits for it.
    void with(const std::function<void(Server&)>& use) {
        run([&] { use(*server_); });
    }

  private:
    void run(const std::function<void()>& call) {
        QMetaObject::invokeMethod(&context_, call, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject context_;  // lives on the thread
    std::optional<Server> server_;
};

class QtMediaTest : public ::testing::Test {
  protected:
    // The model's environment: the Qt runtime's run loop, workers and fetch, for the probes.
    QtMediaTest() {
        environment.runLoop = &loop;
        environment.workers = workers.get();
        environment.fetcher = &fetcher;
        environment.media = &media;
        platform::setEnvironment(&environment);
    }
    ~QtMediaTest() override {
        workers.reset();
        platform::setEnvironment(nullptr);
    }

    static bool settles(const Player& player) {
        return qt_testing::runUntil([&] { return player.status() != PlayerStatus::Unknown; },
                                    platform::qt::QtMediaService::kLoadLimitSeconds + 5);
    }

    platform::qt::QtRunLoop loop;
    platform::qt::QtBlockingFetcher fetcher;
    std::unique_ptr<platform::qt::ThreadPoolWorkers> workers =
        std::make_unique<platform::qt::ThreadPoolWorkers>(loop);
    platform::qt::QtMediaService media;
    platform::Environment environment;
};

// A two-second clip made with ffmpeg, or why there is none.
std::optional<std::string> makeClip(const QTemporaryDir& dir, std::string& whyNot) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        whyNot = "no ffmpeg to make a clip";
        return std::nullopt;
    }
    if (!QMediaPlayer().isAvailable()) {
        whyNot = "no Qt Multimedia backend";
        return std::nullopt;
    }
    const QString clip = dir.filePath("clip.mp4");
    const int made = QProcess::execute(
        ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=64x48:rate=10",
                 "-pix_fmt", "yuv420p", clip});
    if (made != 0) {
        whyNot = "ffmpeg could not make a clip";
        return std::nullopt;
    }
    return QUrl::fromLocalFile(clip).toString().toStdString();
}

// When the player is asked to play: before it is ready (the full-screen player), or from
// inside its own ready notification (the four-camera screen, whose pane shows it after).
struct PlayCase {
    const char* name;
    bool askedInsideReady;
    bool shownAfterPlay;
};

TEST_F(QtMediaTest, AShortClipBecomesReadyAndPlays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string whyNot;
    const auto clip = makeClip(dir, whyNot);
    if (!clip)
        GTEST_SKIP() << whyNot;

    for (const PlayCase& c :
         {PlayCase{"asked before ready", false, false}, PlayCase{"asked inside ready", true, false},
          PlayCase{"asked inside ready, then shown", true, true}}) {
        SCOPED_TRACE(c.name);
        auto player = Player::create(*clip);
        int changes = 0;
        auto observation = player->observeStatus([&](Player& ready) {
            ++changes;
            if (c.askedInsideReady && ready.status() == PlayerStatus::ReadyToPlay)
                ready.play();
        });
        if (!c.askedInsideReady)
            player->play();
        ASSERT_TRUE(settles(*player));
        ASSERT_EQ(player->status(), PlayerStatus::ReadyToPlay);
        EXPECT_EQ(changes, 1);
        platform::qt::VideoWidget pane;
        if (c.shownAfterPlay)
            pane.showFrom(
                dynamic_cast<platform::qt::QtMediaSession&>(*player->session()).videoSink());
        EXPECT_TRUE(qt_testing::runUntil([&] { return player->position() >= 1; }, 10))
            << "it plays once ready";
        EXPECT_EQ(player->rate(), 1);
        EXPECT_NEAR(player->duration(), 2, 0.5);
        EXPECT_EQ(pane.hasFrame(), c.shownAfterPlay) << "its pictures reach the pane";
        player->pause();
        EXPECT_EQ(player->rate(), 0);
    }
}

TEST_F(QtMediaTest, ALocationThatCannotPlayFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string notAClip =
        QUrl::fromLocalFile(dir.filePath("absent.mp4")).toString().toStdString();
    for (const std::string& location : {notAClip, std::string(), std::string("not a url")}) {
        auto player = Player::create(location);
        ASSERT_TRUE(settles(*player)) << location;
        EXPECT_EQ(player->status(), PlayerStatus::Failed) << location;
    }
}

// Over http the clip is asked for its first byte before the player opens it, at the URL
// the redirects end at; once the server answers, the clip loads and plays as from a file.
TEST_F(QtMediaTest, AClipOverHttpBecomesReadyAndPlays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string whyNot;
    const auto clip = makeClip(dir, whyNot);
    if (!clip)
        GTEST_SKIP() << whyNot;
    QFile file(QUrl(QString::fromStdString(*clip)).toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    OnItsOwnThread<LoopbackHttpServer> served;
    std::string moved;
    served.with([&](LoopbackHttpServer& server) {
        server.route("/clip.mp4", {.body = file.readAll(), .acceptsRanges = true});
        server.route("/moved",
                     {.behaviour = Behaviour::Redirect, .location = server.url("/clip.mp4")});
        moved = server.url("/moved");
    });

    auto player = Player::create(moved);
    player->play();
    ASSERT_TRUE(settles(*player));
    ASSERT_EQ(player->status(), PlayerStatus::ReadyToPlay);
    EXPECT_TRUE(qt_testing::runUntil([&] { return player->position() >= 1; }, 10))
        << "it plays once ready";
    EXPECT_NEAR(player->duration(), 2, 0.5);

    std::vector<QByteArray> heads;
    served.with([&](LoopbackHttpServer& server) { heads = server.requestHeads(); });
    ASSERT_GE(heads.size(), 3u) << "the probe, its redirect and the player's";
    EXPECT_TRUE(heads[0].startsWith("GET /moved ")) << heads[0].toStdString();
    EXPECT_TRUE(heads[0].contains("\r\nRange: bytes=0-0")) << heads[0].toStdString();
    for (std::size_t i = 1; i < heads.size(); ++i)
        EXPECT_TRUE(heads[i].startsWith("GET /clip.mp4 ")) << "the player meets no redirect";
}

// A server that answers with an error, or not at all, fails the load at once; the player
// never opens the URL, so the server hears only probes.
TEST_F(QtMediaTest, AClipWhoseServerAnswersNoClipFailsAtOnce) {
    if (!QMediaPlayer().isAvailable())
        GTEST_SKIP() << "no Qt Multimedia backend";
    platform::qt::QtMediaService unlimited(kHour);
    environment.media = &unlimited;
    OnItsOwnThread<LoopbackHttpServer> served;
    qt_testing::RefusingPort refusing;
    std::vector<std::string> urls{refusing.url("/clip.mp4")};
    served.with([&](LoopbackHttpServer& server) {
        server.route("/gone.mp4", {.status = 404, .body = "not here"});
        server.route("/broken.mp4", {.status = 500, .body = "oops"});
        server.route("/closed.mp4", {.behaviour = Behaviour::CloseWithoutAnswer});
        for (const char* path : {"/gone.mp4", "/broken.mp4", "/closed.mp4"})
            urls.push_back(server.url(path));
    });
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        auto player = Player::create(url);
        ASSERT_TRUE(qt_testing::runUntil([&] { return player->status() != PlayerStatus::Unknown; }))
            << "failed by the answer, not by the limit";
        EXPECT_EQ(player->status(), PlayerStatus::Failed);
    }
    qt_testing::runFor(0.2);
    std::vector<QByteArray> heads;
    served.with([&](LoopbackHttpServer& server) { heads = server.requestHeads(); });
    EXPECT_GE(heads.size(), 3u);
    for (const QByteArray& head : heads)
        EXPECT_TRUE(head.contains("\r\nRange: bytes=0-0")) << "a probe's: " << head.toStdString();
}

// ffmpeg's own HTTP would follow a redirect from https to http; the probe never does, and
// the player never meets the redirect.
TEST_F(QtMediaTest, ARedirectToALessSafeSchemeFails) {
    if (!QMediaPlayer().isAvailable())
        GTEST_SKIP() << "no Qt Multimedia backend";
    OnItsOwnThread<qt_testing::RedirectServers> served;
    std::vector<qt_testing::RedirectServers::Case> cases;
    served.with([&](qt_testing::RedirectServers& servers) { cases = servers.cases(); });
    for (const auto& c : cases) {
        if (c.body)
            continue;
        SCOPED_TRACE(c.name);
        auto player = Player::create(c.url);
        ASSERT_TRUE(settles(*player));
        EXPECT_EQ(player->status(), PlayerStatus::Failed);
    }
    qt_testing::runFor(0.2);
    std::size_t inTheClear = 0;
    served.with(
        [&](qt_testing::RedirectServers& servers) { inTheClear = servers.plainTargetRequests(); });
    EXPECT_EQ(inTheClear, 0u) << "nothing went out in the clear";
}

// A server that takes the request and never answers: the load fails at the limit rather
// than hanging, and not before it.
TEST_F(QtMediaTest, AClipThatNeverLoadsFailsAtTheLoadLimit) {
    if (!QMediaPlayer().isAvailable())
        GTEST_SKIP() << "no Qt Multimedia backend";
    constexpr double kLimit = 1;
    platform::qt::QtMediaService limited(kLimit);
    environment.media = &limited;
    LoopbackHttpServer server;
    server.route("/clip.mp4", {.behaviour = Behaviour::Silent});
    QElapsedTimer clock;
    clock.start();
    auto player = Player::create(server.url("/clip.mp4"));
    ASSERT_TRUE(qt_testing::runUntil([&] { return player->status() != PlayerStatus::Unknown; },
                                     kLimit + 20));
    EXPECT_EQ(player->status(), PlayerStatus::Failed);
    EXPECT_GE(clock.elapsed(), kLimit * 1000) << "failed by the limit, not by an answer";
    EXPECT_EQ(server.requestHeads().size(), 1u) << "the probe asked and waited";
}

// Dropped before it knows, a player hears nothing: neither the failure of a bad location
// nor the end of a probe still waiting for its server.
TEST_F(QtMediaTest, APlayerDroppedWhileLoadingReportsNothing) {
    LoopbackHttpServer server;
    server.route("/clip.mp4", {.behaviour = Behaviour::Silent});
    struct Case {
        std::string location;
        std::size_t requestsBeforeDrop;
    };
    for (const Case& c : {Case{"not a url", 0}, Case{server.url("/clip.mp4"), 1}}) {
        SCOPED_TRACE(c.location);
        auto player = Player::create(c.location);
        int calls = 0;
        auto observation = player->observeStatus([&](Player&) { ++calls; });
        ASSERT_TRUE(qt_testing::runUntil(
            [&] { return server.requestHeads().size() == c.requestsBeforeDrop; }));
        player.reset();
        qt_testing::runFor(0.2);
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace

namespace host_testing {
namespace {

using platform::ui::MoviePlayerViewController;
using MoviePlayerHost = HostTest;

TEST_F(MoviePlayerHost, TheFullScreenPlayersControlsWork) {
    runtime.network().reply("/clip.mp4", {200, "clip"});
    openWindow();
    auto movie = std::make_shared<MoviePlayerViewController>("http://127.0.0.1/clip.mp4");
    top->presentViewController(movie, false);
    movie->moviePlayer().play();
    runtime.advance(3.5);
    host.syncNow();

    auto* pane = dynamic_cast<platform::qt::VideoWidget*>(
        widgetOf(*movie->view().findById("moviePlayerView")));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->slider()->isVisible());
    EXPECT_EQ(pane->slider()->maximum(), 10000);
    EXPECT_EQ(pane->slider()->value(), 3000);
    auto* time = movie->view().find<Label>("timeLabel");
    EXPECT_EQ(time->text(), "00:03 / 00:10");

    // A press on the slider's track seeks there.
    QTest::mouseClick(pane->slider(), Qt::LeftButton, {},
                      QPoint(pane->slider()->width() - 2, pane->slider()->height() / 2));
    host.syncNow();
    EXPECT_GT(movie->moviePlayer().position(), 3);

    tap(*movie->view().findById("playPauseButton"));
    EXPECT_EQ(movie->moviePlayer().rate(), 0);

    std::weak_ptr<ViewController> gone = movie;
    tap(*movie->view().findById("doneButton"));
    EXPECT_EQ(top->presentedViewController(), nullptr);
    movie.reset();
    runtime.advance(0.1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(runtime.media().openSessions(), 0);
}

}  // namespace
}  // namespace host_testing
