// A user's journeys with recorded clips that cannot be played, in the real app against the
// demo service: a clip answered with HTTP 500, and a clip whose bytes stop half way short of
// their announced length. The movie player says "This clip cannot be played" and offers no
// play/pause control; the four-camera player's panes turn to the no-signal clip, as a camera
// without a clip does. The app's dump shows both, so the scripts wait for them.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

using qt_testing::kSignInAsDemo;

// A clip's failure is known within seconds (the load limit is 30 s); a guard against a hang.
constexpr const char* kFailureWait = " 45\n";

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class ClipPlaybackJourneys : public ::testing::TestWithParam<const char*> {
  protected:
    QTemporaryDir dir;
};

// The first clip of the plain list, played from the service since none can be copied: the
// player says it cannot be played, shows neither "Play" nor "Pause", and Done leads back.
TEST_P(ClipPlaybackJourneys, TheMoviePlayerSaysTheClipCannotBePlayed) {
    qt_testing::DemoServiceProcess service({"--fault", GetParam()});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    kSignInAsDemo +
                                        "tap \"Videos\"\n"
                                        "wait-for \"screen: VideosListViewController\" 30\n"
                                        "wait-for \"label: \" 30\n"
                                        "tap-row 0\n"
                                        "wait-for \"screen: MPMoviePlayerViewController\" 30\n"
                                        "wait-for \"label: This clip cannot be played\"" +
                                        kFailureWait +
                                        "dump\n"
                                        "tap \"Done\"\n"
                                        "wait-for \"screen: VideosListViewController\" 5\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 1u) << result.out;
    const std::string& dump = dumps[0];
    // Played from the service, and failed there (" at" where it stopped, if it played).
    const std::string pane = "player moviePlayerView: " + service.baseURL() + "vid_ftp/";
    const auto paneAt = dump.find(pane);
    ASSERT_NE(paneAt, std::string::npos) << dump;
    const std::string paneLine = dump.substr(paneAt, dump.find('\n', paneAt) - paneAt);
    EXPECT_NE(paneLine.find(".mp4 failed"), std::string::npos) << paneLine;
    EXPECT_EQ(dump.find("button: Pause"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("button: Play"), std::string::npos) << dump;
    EXPECT_NE(dump.find("button: Done"), std::string::npos) << dump;
}

// The first recorded moment of the mux list: every pane whose clip fails plays the no-signal
// clip, as the panes of cameras without a clip do; so all four do.
TEST_P(ClipPlaybackJourneys, TheFourCameraPlayersPanesShowTheNoSignalClip) {
    qt_testing::DemoServiceProcess service({"--fault", GetParam()});
    const std::string noSignal = service.baseURL() + "vid_ftp/sdcards/nosignal_ph.mp4";
    std::string script = kSignInAsDemo +
                         "tap \"Videos Mux\"\n"
                         "wait-for \"screen: VideosListViewController\" 30\n"
                         "wait-for \"label: \" 30\n"
                         "dump\n"
                         "tap-row 0\n"
                         "wait-for \"screen: FourVideosViewController\" 30\n";
    for (int pane = 1; pane <= 4; ++pane)
        script += "wait-for \"player mPlaybackView" + std::to_string(pane) + ": " + noSignal +
                  " ready\"" + kFailureWait;
    script +=
        "dump\n"
        "back\n"
        "wait-for \"screen: VideosListViewController\" 5\n"
        "quit\n";
    const auto result = qt_testing::runWendleScript(dir, service, script);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    // The moment has clips of its own (its row's badge counts its cameras): their panes
    // turned to the no-signal clip because those clips failed.
    const std::string firstRow = "row 0: \nlabel: ";
    const auto badge = dumps[0].find(firstRow);
    ASSERT_NE(badge, std::string::npos) << dumps[0];
    EXPECT_GE(std::atoi(dumps[0].c_str() + badge + firstRow.size()), 1) << dumps[0];
    EXPECT_EQ(count(dumps[1], "player mPlaybackView"), 4u) << dumps[1];
    EXPECT_EQ(count(dumps[1], ": " + noSignal + " ready"), 4u) << dumps[1];
}

INSTANTIATE_TEST_SUITE_P(ClipFaults, ClipPlaybackJourneys,
                         ::testing::Values("clip-500",
                                           // The body stops half way, its rest never comes.
                                           "clip-cut"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return qt_testing::faultTestName(info.param);
                         });

}  // namespace
