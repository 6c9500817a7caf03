/*
 * Decides each opened media URL's status and plays it as a session in virtual time. The status
 * comes from the latest outcome a test set, or else from the file's existence or the scripted
 * network's rule. A session reports that status after the load delay, reports timing on each play,
 * pause, seek and tick, and advances one second per tick. A shared counter tracks the live
 * sessions.
 */
#include "platform/headless/scripted_media.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace platform::headless {
namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The path of a file:// URL (file:///a/b, or file:/a/b), percent escapes decoded.
std::string filePath(const std::string& url) {
    std::string rest = url.substr(5);
    if (startsWith(rest, "//"))
        rest = rest.substr(2);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Only a % followed by two hex digits is decoded, so %20 becomes a space, while a lone %
        // or %zz stays as written.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit((unsigned char)rest[i + 1]) &&
            std::isxdigit((unsigned char)rest[i + 2])) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

class ScriptedSession : public MediaSession {
  public:
    ScriptedSession(RunLoop& runLoop, MediaSessionClient& client, PlayerStatus outcome,
                    std::optional<double> failsAt, double delay, double duration,
                    std::shared_ptr<int> open)
        : runLoop_(runLoop),
          client_(client),
          duration_(duration),
          failsAt_(failsAt),
          open_(std::move(open)) {
        // The counter is owned jointly with the service, so this decrement and the one in the
        // destructor stay valid whichever of the two is destroyed first.
        ++*open_;
        // Clearing loading_ inside the task marks that no load is pending any more.
        loading_ = runLoop_.schedule(delay, [this, outcome] {
            loading_ = 0;
            status_ = outcome;
            client_.mediaStatusChanged(outcome);
            if (outcome == PlayerStatus::ReadyToPlay) {
                report();
                // Asked to play before it was ready; one asked inside the call above ticks
                // already.
                if (wantsPlay_ && tick_ == 0)
                    startTicking();
            }
        });
    }

    ~ScriptedSession() override {
        --*open_;
        runLoop_.cancel(loading_);
        runLoop_.cancel(tick_);
    }

    void play() override {
        wantsPlay_ = true;
        if (status_ == PlayerStatus::ReadyToPlay && tick_ == 0) {
            if (position_ >= duration_)
                position_ = 0;
            report();
            startTicking();
        }
    }

    void pause() override {
        wantsPlay_ = false;
        runLoop_.cancel(tick_);
        tick_ = 0;
        if (status_ == PlayerStatus::ReadyToPlay)
            report();
    }

    void seek(double seconds) override {
        // Example: in a 10-second clip, seeking to -3 lands on 0 and seeking to 12 lands on 10.
        position_ = std::clamp(seconds, 0.0, duration_);
        if (status_ == PlayerStatus::ReadyToPlay)
            report();
    }

  private:
    void startTicking() {
        tick_ = runLoop_.schedule(1, [this] {
            tick_ = 0;
            // Example: with failsAt 2.5 from position 0, ticks move to 1 and then 2, and the tick
            // that would reach 3 fails at 2.5 instead.
            if (failsAt_ && position_ + 1 > *failsAt_) {
                failPlaying();
                return;
            }
            position_ = std::min(position_ + 1, duration_);
            if (position_ >= duration_)
                wantsPlay_ = false;  // a clip plays once and stops at its end
            report();
            if (wantsPlay_)
                startTicking();
        });
    }

    // Its bytes end here: it stops where it is and fails; nothing more comes.
    void failPlaying() {
        // The clamp never moves the position backwards, so after a seek past the failure point it
        // stays put.
        position_ = std::clamp(*failsAt_, position_, duration_);
        wantsPlay_ = false;
        // Timing is reported while the status is still ready, so it carries the duration and rate
        // 0 before Failed is announced.
        report();
        status_ = PlayerStatus::Failed;
        client_.mediaStatusChanged(PlayerStatus::Failed);
    }

    void report() {
        client_.mediaTimingChanged(position_, status_ == PlayerStatus::ReadyToPlay ? duration_ : 0,
                                   wantsPlay_ ? 1 : 0);
    }

    RunLoop& runLoop_;
    MediaSessionClient& client_;
    double duration_;
    std::optional<double> failsAt_;
    std::shared_ptr<int> open_;
    PlayerStatus status_ = PlayerStatus::Unknown;
    double position_ = 0;
    bool wantsPlay_ = false;
    TaskId loading_ = 0;
    TaskId tick_ = 0;
};

}  // namespace

void ScriptedMedia::setOutcome(std::string urlPart, PlayerStatus status) {
    outcomes_.push_back({std::move(urlPart), status, std::nullopt});
}

void ScriptedMedia::setPlaybackFailure(std::string urlPart, double seconds) {
    outcomes_.push_back({std::move(urlPart), PlayerStatus::ReadyToPlay, std::max(seconds, 0.0)});
}

const ScriptedMedia::Outcome* ScriptedMedia::setFor(const std::string& url) const {
    // Scans from the newest outcome, so the latest matching call wins.
    for (auto it = outcomes_.rbegin(); it != outcomes_.rend(); ++it)
        if (url.find(it->urlPart) != std::string::npos)
            return &*it;
    return nullptr;
}

PlayerStatus ScriptedMedia::outcomeFor(const std::string& url) const {
    if (const Outcome* set = setFor(url))
        return set->status;
    if (startsWith(url, "file:")) {
        std::error_code error;
        // The error_code overload turns a missing or unreadable path into Failed instead of
        // throwing.
        return std::filesystem::is_regular_file(filePath(url), error) ? PlayerStatus::ReadyToPlay
                                                                      : PlayerStatus::Failed;
    }
    if (startsWith(url, "http://") || startsWith(url, "https://")) {
        const auto reply = network_.ruleFor(url);
        // ruleFor neither uses up a once-rule nor records a request, so this check leaves the
        // network's state alone.
        return reply && !reply->failure && reply->status >= 200 && reply->status < 300
                   ? PlayerStatus::ReadyToPlay
                   : PlayerStatus::Failed;
    }
    return PlayerStatus::Failed;
}

std::unique_ptr<MediaSession> ScriptedMedia::open(const std::string& url,
                                                  MediaSessionClient& client) {
    opened_.push_back(url);
    const Outcome* set = setFor(url);
    // The status is fixed when the URL is opened, so later outcome or rule changes do not reach
    // this session.
    return std::make_unique<ScriptedSession>(runLoop_, client, outcomeFor(url),
                                             set ? set->playbackFailsAt : std::nullopt, loadDelay,
                                             clipDuration, open_);
}

}  // namespace platform::headless
