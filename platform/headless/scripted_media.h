#pragma once
// The headless media service: decides each player's status in virtual time. A URL becomes
// ready to play `loadDelay` seconds after it was opened when it is a file:// URL of an
// existing file, or an http(s) URL that a rule of the scripted network answers with a 2xx
// status; it fails otherwise. A test may decide a URL's fate itself (`setOutcome`), or make
// a clip that loads fail while it plays (`setPlaybackFailure`), as a clip whose bytes end
// early does in the real runtime. A playing clip's position moves each virtual second until
// its end.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/scripted_network.h"
#include "platform/media.h"
#include "platform/run_loop.h"

namespace platform::headless {

class ScriptedMedia : public MediaService {
  public:
    ScriptedMedia(RunLoop& runLoop, ScriptedNetwork& network)
        : runLoop_(runLoop), network_(network) {}

    double loadDelay = 0.2;
    double clipDuration = 10;  // seconds, for every clip that loads

    // The status of URLs containing `urlPart`, whatever the rules above say; the latest
    // matching call wins.
    void setOutcome(std::string urlPart, PlayerStatus status);
    // URLs containing `urlPart` load (ready to play), but their playback cannot pass
    // `seconds`: the tick that would move past it reports Failed there instead, so 0 fails
    // a second after playing starts, at 00:00. The latest matching call of this or of
    // `setOutcome` wins.
    void setPlaybackFailure(std::string urlPart, double seconds);

    // Every URL opened, in order.
    const std::vector<std::string>& opened() const { return opened_; }
    // Sessions open now (players alive).
    int openSessions() const { return *open_; }

    std::unique_ptr<MediaSession> open(const std::string& url, MediaSessionClient& client) override;

    // The status the rules give `url`.
    PlayerStatus outcomeFor(const std::string& url) const;

  private:
    struct Outcome {
        std::string urlPart;
        PlayerStatus status;
        std::optional<double> playbackFailsAt;
    };
    // The latest outcome set for `url`, if any.
    const Outcome* setFor(const std::string& url) const;

    RunLoop& runLoop_;
    ScriptedNetwork& network_;
    std::vector<Outcome> outcomes_;
    std::vector<std::string> opened_;
    std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

}  // namespace platform::headless
