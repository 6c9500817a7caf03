#pragma once
// The four cameras of one recorded moment, played at once in four panes stacked top to
// bottom (mux slot 0 at the top). Each slot plays its clip from the local copy or the
// service, a slot without a clip the no-signal clip. A pane shows its player from the
// moment that player is ready; a slot whose clip fails to load or to play turns to the
// no-signal clip as a slot without a clip (a pane stays empty only when the no-signal clip
// fails too). The players and their observation end with the screen.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/player.h"
#include "platform/ui/view_controller.h"

class FourVideosViewController : public platform::ui::ViewController {
  public:
    FourVideosViewController();
    // Stops the players: a pane's host may still hold one for a moment.
    ~FourVideosViewController() override;

    std::string screenName() const override { return "FourVideosViewController"; }

    // Loading: one player a slot, observed; nothing attached or playing yet.
    void viewDidLoad() override;

    // The playable URL of a slot's text: a "file:" text plays the clip of that name in the
    // documents directory (only its last path component counts, so a moved directory does
    // not matter); any other text is the clip's web URL, played only when http or https.
    std::string getURL(const std::string& text) const;

    // A player's status changed: ready players go into their panes and start, a failed one
    // leaves its pane for the no-signal clip; the panes are laid out from the view's bounds.
    void observeValueForKeyPath(platform::ui::Player& player);

    // What a camera without a playable clip shows: the service's no-signal clip.
    static std::string noSignalURL();

    // Set by the list before the view loads: a "file:" URL text of the local copy, the
    // clip's web URL text, or nothing.
    std::optional<std::string> mux_cams_urls0;
    std::optional<std::string> mux_cams_urls1;
    std::optional<std::string> mux_cams_urls2;
    std::optional<std::string> mux_cams_urls3;

    std::shared_ptr<platform::ui::Player> mPlayer1, mPlayer2, mPlayer3, mPlayer4;
    platform::ui::PlayerPlaybackView* mPlaybackView1 = nullptr;
    platform::ui::PlayerPlaybackView* mPlaybackView2 = nullptr;
    platform::ui::PlayerPlaybackView* mPlaybackView3 = nullptr;
    platform::ui::PlayerPlaybackView* mPlaybackView4 = nullptr;

    std::array<std::shared_ptr<platform::ui::Player>, 4> players() const {
        return {mPlayer1, mPlayer2, mPlayer3, mPlayer4};
    }
    std::array<platform::ui::PlayerPlaybackView*, 4> playbackViews() const {
        return {mPlaybackView1, mPlaybackView2, mPlaybackView3, mPlaybackView4};
    }

    // The frames of the four panes for a view of `bounds`: bands of a quarter of the height,
    // truncated, with a 3-point margin.
    static std::array<platform::ui::Rect, 4> paneFrames(const platform::ui::Rect& bounds);

  private:
    // Slot k's player for `url`, observed by the screen; it replaces the slot's last one.
    void startPlayer(int k, const std::string& url);
    void stopPlayers();

    std::array<platform::ui::Observation, 4> statusObservations_;
    // Leaving the screen stops the players at once, before the screen is released.
    platform::Scope::CancelHook stopOnLeave_;
};
