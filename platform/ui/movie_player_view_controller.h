#pragma once
// The full-screen movie player, presented modally over a screen: the picture with the
// usual controls (Done, play/pause, the position with the time). Done dismisses it; the
// player stops with it.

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

  private:
    void showTiming();

    std::shared_ptr<Player> player_;
    std::shared_ptr<PlayerPlaybackView> playbackView_;
    std::shared_ptr<Button> doneButton_;
    std::shared_ptr<Button> playPauseButton_;
    std::shared_ptr<Label> timeLabel_;
    Observation timing_;
};

}  // namespace platform::ui
