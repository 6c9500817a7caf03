// Qt Multimedia behind the player model: a real clip loads and plays, a bad location fails
// rather than hanging, and the full-screen player's Done works in the host.

#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "platform/headless/headless_runtime.h"
#include "platform/qt/qt_media.h"
#include "platform/qt/widgets/video_widget.h"
#include "platform/ui/movie_player_view_controller.h"
#include "platform/ui/player.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/host_fixture.h"

namespace {

using platform::PlayerStatus;
using platform::ui::Player;

class QtMediaTest : public ::testing::Test {
  protected:
    QtMediaTest() { runtime.environment().media = &media; }

    static bool settles(const Player& player) {
        return qt_testing::runUntil([&] { return player.status() != PlayerStatus::Unknown; },
                                    platform::qt::QtMediaService::kLoadLimitSeconds + 5);
    }

    platform::headless::HeadlessRuntime runtime;  // the model's environment
    platform::qt::QtMediaService media;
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

TEST_F(QtMediaTest, APlayerDroppedWhileLoadingReportsNothing) {
    auto player = Player::create("not a url");
    int calls = 0;
    auto observation = player->observeStatus([&](Player&) { ++calls; });
    player.reset();
    qt_testing::runFor(0.2);
    EXPECT_EQ(calls, 0);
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
