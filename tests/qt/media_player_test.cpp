// Qt Multimedia behind the player model: a real clip loads and plays, a bad location fails
// rather than hanging, and the full-screen player's Done works in the host.

#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

TEST_F(QtMediaTest, AShortClipBecomesReadyAndPlays) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "no ffmpeg to make a clip";
    if (!QMediaPlayer().isAvailable())
        GTEST_SKIP() << "no Qt Multimedia backend";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath("clip.mp4");
    const int made = QProcess::execute(
        ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=64x48:rate=10",
                 "-pix_fmt", "yuv420p", clip});
    if (made != 0)
        GTEST_SKIP() << "ffmpeg could not make a clip";

    auto player = Player::create(QUrl::fromLocalFile(clip).toString().toStdString());
    int changes = 0;
    auto observation = player->observeStatus([&](Player&) { ++changes; });
    player->play();  // asked before it is ready
    ASSERT_TRUE(settles(*player));
    ASSERT_EQ(player->status(), PlayerStatus::ReadyToPlay);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(qt_testing::runUntil([&] { return player->position() > 0; }, 10))
        << "it plays once ready";
    EXPECT_NEAR(player->duration(), 2, 0.5);
    player->pause();
    EXPECT_EQ(player->rate(), 0);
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
