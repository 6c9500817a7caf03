/*
 * Player forwards play, pause and seek to a media session when one opened, keeps its own rate,
 * position, duration and status, and notifies observers when these change. Observer lists hold
 * entries weakly; the Observation owns its entry, so ending or dropping it stops the calls, and
 * endWith also clears the call when a scope cancels. The session reports through
 * mediaStatusChanged and mediaTimingChanged. PlayerPlaybackView redraws on any change of the
 * player it shows.
 */
#include "platform/ui/player.h"

#include <algorithm>

#include "platform/environment.h"
#include "platform/main_thread.h"

namespace platform::ui {

Observation& Observation::operator=(Observation&& other) noexcept {
    // Moving onto itself would end the observation it then takes over, so that case is skipped.
    if (this != &other) {
        end();
        entry_ = std::move(other.entry_);
        hook_ = std::move(other.hook_);
    }
    return *this;
}

bool Observation::isActive() const {
    // Inactive once ended, moved from, or cleared by a cancelled scope.
    return entry_ != nullptr && entry_->call != nullptr;
}

void Observation::end() {
    hook_.reset();
    // Dropping the entry expires the list's weak reference, so notify skips it and the next
    // observe prunes it.
    entry_.reset();
}

Observation& Observation::endWith(Scope& scope) {
    if (entry_ != nullptr)
        hook_ = scope.addCancelHook([weak = std::weak_ptr(entry_)] {
            if (auto entry = weak.lock())
                entry->call = nullptr;
        });
    return *this;
}

std::shared_ptr<Player> Player::create(std::string url) {
    PLATFORM_ASSERT_MAIN_THREAD();
    std::shared_ptr<Player> player(new Player(std::move(url)));
    // Without a media service no session opens, and play, pause and seek only change the stored
    // state.
    if (auto* media = env().media)
        player->session_ = media->open(player->url_, *player);
    return player;
}

Player::~Player() = default;

void Player::play() {
    // A clip that cannot be played does not start.
    if (status_ == PlayerStatus::Failed)
        return;
    if (session_)
        session_->play();
    // Observers hear only a real change: a second play is silent.
    if (rate_ != 1) {
        rate_ = 1;
        notify(timingObservers_);
    }
}

void Player::pause() {
    if (session_)
        session_->pause();
    if (rate_ != 0) {
        rate_ = 0;
        notify(timingObservers_);
    }
}

void Player::seek(double seconds) {
    // Example: with duration 120, a seek to 150 goes to 120 and one to -5 to 0; while the duration
    // is 0 only the lower bound applies.
    seconds = std::max(0.0, duration_ > 0 ? std::min(seconds, duration_) : seconds);
    if (session_)
        session_->seek(seconds);
    if (position_ != seconds) {
        position_ = seconds;
        notify(timingObservers_);
    }
}

Observation Player::observeStatus(std::function<void(Player&)> observer) {
    return observe(statusObservers_, std::move(observer));
}

Observation Player::observeTiming(std::function<void(Player&)> observer) {
    return observe(timingObservers_, std::move(observer));
}

Observation Player::observe(Observers& list, std::function<void(Player&)> observer) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // Expired entries are pruned here, so the list grows only with live observers.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    auto entry = std::make_shared<Observation::Entry>();
    // The observer is told which player changed without holding it.
    entry->call = [this, observer = std::move(observer)] { observer(*this); };
    list.push_back(entry);
    return Observation(std::move(entry));
}

void Player::notify(Observers& list) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // An observer may end observations, or drop this player, from its call.
    auto self = shared_from_this();
    // Observers added during the loop wait for the next change; each entry is locked and checked
    // just before its call, so one ended mid-loop is skipped.
    const Observers snapshot = list;
    for (const auto& weak : snapshot) {
        auto entry = weak.lock();
        if (entry != nullptr && entry->call != nullptr) {
            // The call is copied first, so an observer may clear its own entry while running.
            auto call = entry->call;
            call();
        }
    }
}

void Player::mediaStatusChanged(PlayerStatus status) {
    if (status == status_)
        return;
    status_ = status;
    // A clip that cannot be played stops, asked to play or not.
    const bool stops = status == PlayerStatus::Failed && rate_ != 0;
    // Status observers hear first, with the rate already 0, then timing observers hear of the
    // stop.
    if (stops)
        rate_ = 0;
    notify(statusObservers_);
    if (stops)
        notify(timingObservers_);
}

void Player::mediaTimingChanged(double position, double duration, double rate) {
    // An identical report notifies no one.
    if (position == position_ && duration == duration_ && rate == rate_)
        return;
    position_ = position;
    duration_ = duration;
    rate_ = rate;
    notify(timingObservers_);
}

const char* statusName(PlayerStatus status) {
    switch (status) {
        case PlayerStatus::ReadyToPlay:
            return "ready";
        case PlayerStatus::Failed:
            return "failed";
        case PlayerStatus::Unknown:
            break;
    }
    // Unknown, and any value outside the three, reads "unknown".
    return "unknown";
}

void PlayerPlaybackView::setPlayer(std::shared_ptr<Player> player) {
    // Setting the same player again neither re-observes nor redraws.
    if (player == player_)
        return;
    player_ = std::move(player);
    // Old observations end first, so a null player leaves none behind.
    statusSeen_.end();
    timingSeen_.end();
    if (player_) {
        // The host shows the player's state: its changes are this node's.
        statusSeen_ = player_->observeStatus([this](Player&) { setNeedsDisplay(); });
        timingSeen_ = player_->observeTiming([this](Player&) { setNeedsDisplay(); });
    }
    setNeedsDisplay();
}

void PlayerPlaybackView::setVideoFillMode(VideoFillMode mode) {
    assignChanged(fillMode_, mode);
}

void PlayerPlaybackView::setShowsPositionSlider(bool shows) {
    assignChanged(showsSlider_, shows);
}

}  // namespace platform::ui
