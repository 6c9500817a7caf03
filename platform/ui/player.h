#pragma once
// Players of the UI model: a player plays one URL through the runtime's media service and
// keeps the status and timing it reports; a playback view shows a player's picture.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media.h"
#include "platform/scope.h"
#include "platform/ui/view.h"

namespace platform::ui {

// A registration of an observer: it ends when the handle is dropped or ended, or when the
// scope it was tied to is cancelled, whichever comes first. Main thread only.
class Observation {
  public:
    Observation() = default;
    ~Observation() { end(); }
    Observation(Observation&& other) noexcept = default;
    Observation& operator=(Observation&& other) noexcept;

    bool isActive() const;
    void end();
    // Ends the observation with `scope` as well (a controller's scope).
    Observation& endWith(Scope& scope);

  private:
    friend class Player;
    struct Entry {
        std::function<void()> call;
    };
    explicit Observation(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}

    std::shared_ptr<Entry> entry_;
    Scope::CancelHook hook_;
};

class Player : public MediaSessionClient, public std::enable_shared_from_this<Player> {
  public:
    // playerWithURL: — loading starts at once.
    static std::shared_ptr<Player> create(std::string url);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::string& url() const { return url_; }
    PlayerStatus status() const { return status_; }
    // 1 while playing (or asked to play before it is ready), 0 when paused, ended or
    // failed.
    double rate() const { return rate_; }
    double position() const { return position_; }
    double duration() const { return duration_; }

    // Nothing once the clip has failed.
    void play();
    void pause();
    void seek(double seconds);

    // Called on every change of status, never for the status at registration.
    [[nodiscard]] Observation observeStatus(std::function<void(Player&)> observer);
    // Called on every change of rate, position or duration.
    [[nodiscard]] Observation observeTiming(std::function<void(Player&)> observer);

    // The runtime's session, for the host that shows the picture; nullptr without one.
    MediaSession* session() const { return session_.get(); }

    void mediaStatusChanged(PlayerStatus status) override;
    void mediaTimingChanged(double position, double duration, double rate) override;

  private:
    using Observers = std::vector<std::weak_ptr<Observation::Entry>>;
    explicit Player(std::string url) : url_(std::move(url)) {}
    Observation observe(Observers& list, std::function<void(Player&)> observer);
    void notify(Observers& list);

    std::string url_;
    PlayerStatus status_ = PlayerStatus::Unknown;
    double rate_ = 0;
    double position_ = 0;
    double duration_ = 0;
    Observers statusObservers_;
    Observers timingObservers_;
    std::unique_ptr<MediaSession> session_;
};

const char* statusName(PlayerStatus status);

enum class VideoFillMode {
    Aspect,      // the whole picture, its aspect kept (bars where it does not fill)
    AspectFill,  // the pane filled, its aspect kept (cropped)
    Resize,      // stretched to the pane
};

// A view whose content is a player's picture (a view backed by a player layer).
class PlayerPlaybackView : public View {
  public:
    using View::View;
    const char* kind() const override { return "player"; }

    const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player);
    VideoFillMode videoFillMode() const { return fillMode_; }
    void setVideoFillMode(VideoFillMode mode);
    // A position slider along the bottom edge, for full-screen playback.
    bool showsPositionSlider() const { return showsSlider_; }
    void setShowsPositionSlider(bool shows);

  private:
    std::shared_ptr<Player> player_;
    VideoFillMode fillMode_ = VideoFillMode::Aspect;
    bool showsSlider_ = false;
    Observation statusSeen_;
    Observation timingSeen_;
};

}  // namespace platform::ui
