// Qt Multimedia behind the player model: a real clip loads and plays, from a file or over
// http; a bad location, a server that answers with an error, a redirect to a less safe
// scheme or a server that never answers fails rather than hanging; a clip whose bytes end
// early fails while it plays; and the full-screen player's controls work in the host, or
// give way to "This clip cannot be played".

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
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

// A clip of `seconds` made with ffmpeg, or why there is none. `fastStart` puts its index
// before the pictures, as the demo service's clips have it, so it loads from its first bytes.
std::optional<std::string> makeClip(const QTemporaryDir& dir, std::string& whyNot, int seconds = 2,
                                    bool fastStart = false) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        whyNot = "no ffmpeg to make a clip";
        return std::nullopt;
    }
    if (!QMediaPlayer().isAvailable()) {
        whyNot = "no Qt Multimedia backend";
        return std::nullopt;
    }
    const QString clip =
        dir.filePath(QString("clip-%1%2.mp4").arg(seconds).arg(fastStart ? "-fast" : ""));
    QStringList arguments{
        "-nostdin",  "-y",
        "-loglevel", "error",
        "-f",        "lavfi",
        "-i",        QString("testsrc=duration=%1:size=64x48:rate=10").arg(seconds),
        "-pix_fmt",  "yuv420p"};
    if (fastStart)
        arguments << "-movflags"
                  << "+faststart";
    const int made = QProcess::execute(ffmpeg, arguments << clip);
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

// Serves one clip at every path as the demo service's "clip-cut" does: the whole length
// announced (a range's too), the bytes stopping at `cutAt` of the file, then the connection
// closed. Ranges "bytes=N-" and "bytes=N-M" are answered 206.
class CutClipServer {
  public:
    CutClipServer() {
        if (!server_.listen(QHostAddress::LocalHost))
            throw std::runtime_error("cannot listen on loopback");
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    void serveClip(QByteArray clip, qint64 cutAt) {
        clip_ = std::move(clip);
        cutAt_ = cutAt;
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/clip.mp4";
    }

  private:
    void serve(QTcpSocket* socket) {
        const QByteArray pending = socket->peek(socket->bytesAvailable());
        if (!pending.contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->readAll();
        socket->setProperty("answered", true);
        const qint64 size = clip_.size();
        qint64 from = 0, to = size - 1;
        static const QRegularExpression range("\r\nRange: bytes=(\\d+)-(\\d*)");
        const auto match = range.match(QString::fromLatin1(pending));
        QByteArray head;
        if (match.hasMatch()) {
            from = match.captured(1).toLongLong();
            if (!match.captured(2).isEmpty())
                to = std::min(to, match.captured(2).toLongLong());
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                   QByteArray::number(from) + "-" + QByteArray::number(to) + "/" +
                   QByteArray::number(size) + "\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\n";
        }
        head += "Accept-Ranges: bytes\r\nContent-Type: video/mp4\r\nContent-Length: " +
                QByteArray::number(to - from + 1) + "\r\nConnection: close\r\n\r\n";
        const qint64 end = std::min(to + 1, cutAt_);
        socket->write(head + (from < end ? clip_.mid(from, end - from) : QByteArray()));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray clip_;
    qint64 cutAt_ = 0;
};

// A clip over http whose bytes end half way, short of the length its server announced:
// it loads, and fails where its bytes end instead of seeming to end there ("ready" at
// 00:00 for the demo's two-second clips). The same clip served whole plays to its end and
// stays ready.
TEST_F(QtMediaTest, AClipWhoseBytesEndEarlyFailsWhilePlaying) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int seconds;
        bool cut;
    };
    for (const Case& c : {Case{2, true}, Case{6, true}, Case{2, false}}) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.cut ? " s, cut" : " s, whole"));
        std::string whyNot;
        const auto clip = makeClip(dir, whyNot, c.seconds, true);
        if (!clip)
            GTEST_SKIP() << whyNot;
        QFile file(QUrl(QString::fromStdString(*clip)).toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        OnItsOwnThread<CutClipServer> served;
        std::string url;
        served.with([&](CutClipServer& server) {
            server.serveClip(bytes, c.cut ? bytes.size() / 2 : bytes.size());
            url = server.url();
        });

        auto player = Player::create(url);
        double furthest = 0;
        auto timing = player->observeTiming(
            [&](Player& playing) { furthest = std::max(furthest, playing.position()); });
        player->play();
        ASSERT_TRUE(settles(*player));
        ASSERT_EQ(player->status(), PlayerStatus::ReadyToPlay) << "it loads from its first bytes";
        if (c.cut) {
            ASSERT_TRUE(qt_testing::runUntil(
                [&] { return player->status() == PlayerStatus::Failed; }, c.seconds + 10));
            EXPECT_EQ(player->rate(), 0);
            const double stoppedAt = player->position();
            EXPECT_LT(stoppedAt, c.seconds - 0.5) << "where its bytes ended, not at its end";
            qt_testing::runFor(0.5);
            EXPECT_EQ(player->status(), PlayerStatus::Failed) << "failed for good";
            EXPECT_EQ(player->position(), stoppedAt) << "and stays there";
            if (c.seconds == 6) {
                EXPECT_GE(furthest, 1) << "it played what it had";
            }
        } else {
            ASSERT_TRUE(qt_testing::runUntil([&] { return player->rate() == 0; }, c.seconds + 10));
            qt_testing::runFor(0.5);
            EXPECT_EQ(player->status(), PlayerStatus::ReadyToPlay) << "an end, not a failure";
            EXPECT_GE(furthest, c.seconds - 0.5);
        }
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

// A clip that cannot be played: the window shows the message and Done, and neither the
// play/pause control, the time nor the slider.
TEST_F(MoviePlayerHost, AClipThatCannotBePlayedSaysSo) {
    runtime.network().reply("/clip.mp4", {200, "clip"});
    runtime.media().setPlaybackFailure("/clip.mp4", 2);
    openWindow();
    auto movie = std::make_shared<MoviePlayerViewController>("http://127.0.0.1/clip.mp4");
    top->presentViewController(movie, false);
    movie->moviePlayer().play();
    runtime.advance(1.5);
    auto* pane = dynamic_cast<platform::qt::VideoWidget*>(
        widgetOf(*movie->view().findById("moviePlayerView")));
    ASSERT_NE(pane, nullptr);
    QWidget* playPause = widgetOf(*movie->view().findById("playPauseButton"));
    QWidget* time = widgetOf(*movie->view().findById("timeLabel"));
    QWidget* failure = widgetOf(*movie->view().findById("failureLabel"));
    ASSERT_NE(playPause, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(playPause->isVisible()) << "it plays until its bytes end";
    EXPECT_TRUE(pane->slider()->isVisible());
    EXPECT_TRUE(failure == nullptr || !failure->isVisible());

    runtime.advance(2);
    host.syncNow();
    failure = widgetOf(*movie->view().findById("failureLabel"));
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(movie->view().find<Label>("failureLabel")->text(), "This clip cannot be played");
    EXPECT_FALSE(playPause->isVisible());
    EXPECT_FALSE(time->isVisible());
    EXPECT_FALSE(pane->slider()->isVisible());

    tap(*movie->view().findById("doneButton"));
    EXPECT_EQ(top->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace host_testing
