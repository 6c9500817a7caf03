#pragma once
// The full-screen movie player, presented modally over a screen: the picture with the
// usual controls (Done, play/pause, the position with the time). Done dismisses it; the
// player stops with it. A clip that fails to load or to play says so in its place
// ("This clip cannot be played"): no play/pause, no time, no slider, only Done.

#include <memory>
#include <string>

#include "platform/ui/player.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class MoviePlayerViewController : public ViewController {
  public:
    // initWithContentURL:
    explicit MoviePlayerViewController(std::string contentURL);
    ~MoviePlayerViewController() override;

    // The orientation rule of the app knows the player by this name.
    std::string screenName() const override { return "MPMoviePlayerViewController"; }

    Player& moviePlayer() { return *player_; }

    std::shared_ptr<View> loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // "mm:ss", as the time under the picture shows it.
    static std::string timeText(double seconds);
    // What the player says of a clip that cannot be played.
    static constexpr const char* kCannotPlayText = "This clip cannot be played";

  private:
    void showTiming();
    void showStatus();

    std::shared_ptr<Player> player_;
    std::shared_ptr<PlayerPlaybackView> playbackView_;
    std::shared_ptr<Button> doneButton_;
    std::shared_ptr<Button> playPauseButton_;
    std::shared_ptr<Label> timeLabel_;
    std::shared_ptr<Label> failureLabel_;
    Observation timing_;
    Observation status_;
};

}  // namespace platform::ui
