/*
 * Builds the player screen over a shared Player, wires Done to dismissal and play/pause to the
 * player, and keeps the controls in step with the player through two observations. Timing changes
 * retitle play/pause and rewrite the time label; status changes swap the controls for the failure
 * message. The observations open in viewDidLoad and are tied to the screen's scope, and the
 * destructor ends them before pausing the player. Layout puts play/pause and the time in a bar
 * kBarHeight points high at the bottom of the view.
 */
#include "platform/ui/movie_player_view_controller.h"

#include <cmath>
#include <cstdio>

#include "platform/environment.h"

namespace platform::ui {
namespace {
// Height of the bottom control bar, and also the margin the failure label keeps from the top and
// bottom edges.
constexpr double kBarHeight = 44;
}

MoviePlayerViewController::MoviePlayerViewController(std::string contentURL)
    : ViewController(""), player_(Player::create(std::move(contentURL))) {}

MoviePlayerViewController::~MoviePlayerViewController() {
    // The player may be held elsewhere (a view still in a host's hands): it stops here,
    // without telling this screen.
    timing_.end();
    // Ending both observations before the pause matters: pause notifies timing observers when the
    // rate was non-zero, and an ended entry is no longer called, so no callback reaches this
    // half-destroyed screen.
    status_.end();
    player_->pause();
}

std::shared_ptr<View> MoviePlayerViewController::loadView() {
    // The root and picture start at the device's screen size; viewWillLayoutSubviews later sizes
    // the picture to the view's actual bounds.
    const Rect screen{0, 0, env().device.screenWidth, env().device.screenHeight};
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Color::black());

    playbackView_ = std::make_shared<PlayerPlaybackView>(screen);
    playbackView_->setIdentifier("moviePlayerView");
    playbackView_->setVideoFillMode(VideoFillMode::Aspect);
    playbackView_->setShowsPositionSlider(true);
    playbackView_->setPlayer(player_);
    root->addSubview(playbackView_);

    // Done keeps this top-left frame; layout never moves it.
    doneButton_ = std::make_shared<Button>(Rect{8, 8, 64, 32});
    doneButton_->setIdentifier("doneButton");
    doneButton_->setTitle("Done");
    doneButton_->setTitleColor(Color::white());
    root->addSubview(doneButton_);

    // The y of 0 here, and the time label's frame below, hold only until viewWillLayoutSubviews
    // puts both in the bottom bar.
    playPauseButton_ = std::make_shared<Button>(Rect{8, 0, 72, 32});
    playPauseButton_->setIdentifier("playPauseButton");
    playPauseButton_->setTitleColor(Color::white());
    root->addSubview(playPauseButton_);

    timeLabel_ = std::make_shared<Label>(Rect{0, 0, 120, 32});
    timeLabel_->setIdentifier("timeLabel");
    timeLabel_->setTextColor(Color::white());
    timeLabel_->setFontSize(13);
    timeLabel_->setTextAlignment(TextAlignment::Right);
    root->addSubview(timeLabel_);

    failureLabel_ = std::make_shared<Label>(screen);
    failureLabel_->setIdentifier("failureLabel");
    failureLabel_->setText(kCannotPlayText);
    failureLabel_->setTextColor(Color::white());
    failureLabel_->setTextAlignment(TextAlignment::Center);
    failureLabel_->setNumberOfLines(2);
    // Over the picture the clip may have left, so the message reads clearly.
    failureLabel_->setBackgroundColor(Color::black());
    // Hidden until showStatus sees a Failed status.
    failureLabel_->setHidden(true);
    root->addSubview(failureLabel_);
    return root;
}

void MoviePlayerViewController::viewDidLoad() {
    doneButton_->setAction([this] { dismissViewControllerAnimated(true); });
    playPauseButton_->setAction([this] {
        // Any non-zero rate counts as playing; the title follows through the timing observation,
        // which play and pause trigger only when the rate actually changes.
        if (player_->rate() != 0)
            player_->pause();
        else
            player_->play();
    });
    timing_ = player_->observeTiming([this](Player&) { showTiming(); });
    // When the screen's scope is cancelled (as when it is popped), the entry's call is cleared and
    // showTiming stops running.
    timing_.endWith(scope());
    status_ = player_->observeStatus([this](Player&) { showStatus(); });
    status_.endWith(scope());
    // Observers fire only on change, so the current state is drawn once here.
    showTiming();
    showStatus();
}

void MoviePlayerViewController::viewWillLayoutSubviews() {
    const Rect bounds = view().bounds();
    playbackView_->setFrame(bounds);
    // Example: bounds 320 by 480 give barY 436, so play/pause sits at y 442 and the time label at
    // x 192.
    const double barY = bounds.height - kBarHeight;
    playPauseButton_->setFrame({8, barY + 6, 72, 32});
    timeLabel_->setFrame({bounds.width - 128, barY + 6, 120, 32});
    // With height 480 the label spans y 44 to 436, leaving the top 44 points, where Done sits,
    // uncovered.
    failureLabel_->setFrame({0, kBarHeight, bounds.width, bounds.height - 2 * kBarHeight});
}

void MoviePlayerViewController::showTiming() {
    playPauseButton_->setTitle(player_->rate() != 0 ? "Pause" : "Play");
    timeLabel_->setText(timeText(player_->position()) + " / " + timeText(player_->duration()));
}

void MoviePlayerViewController::showStatus() {
    // A clip that cannot be played has nothing to play, pause or seek: the message instead.
    const bool failed = player_->status() == PlayerStatus::Failed;
    failureLabel_->setHidden(!failed);
    playPauseButton_->setHidden(failed);
    timeLabel_->setHidden(failed);
    playbackView_->setShowsPositionSlider(!failed);
}

std::string MoviePlayerViewController::timeText(double seconds) {
    // Non-positive and NaN seconds read as 0; 125.9 floors to 125 and prints "02:05". Minutes are
    // not capped: 3725 prints "62:05".
    const long total = seconds > 0 ? std::lround(std::floor(seconds)) : 0;
    char text[24];
    std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace platform::ui
