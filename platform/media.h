#pragma once
// Media playback as a runtime provides it: a session plays one URL and reports its
// status and timing to the player model it serves. Main thread only.

#include <memory>
#include <string>

namespace platform {

// Unknown while loading; ReadyToPlay once it can play; Failed when it cannot be loaded, or
// when it loaded and then cannot play on (an error while playing, bytes that end before the
// clip does). Failed is final: the session has stopped and reports no other status.
enum class PlayerStatus { Unknown, ReadyToPlay, Failed };

// What a session reports, on the main thread, to the one client it was opened for.
class MediaSessionClient {
  public:
    virtual void mediaStatusChanged(PlayerStatus status) = 0;
    // Seconds; the duration is 0 while unknown. `rate` is 0 when paused or at the end.
    virtual void mediaTimingChanged(double position, double duration, double rate) = 0;

  protected:
    ~MediaSessionClient() = default;
};

class MediaSession {
  public:
    // Stops playing; nothing reaches the client afterwards.
    virtual ~MediaSession() = default;
    // Asked before the media is ready, playing starts as soon as it is.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
};

class MediaService {
  public:
    virtual ~MediaService() = default;
    // Starts loading `url`; the session reports its status when it knows it.
    virtual std::unique_ptr<MediaSession> open(const std::string& url,
                                               MediaSessionClient& client) = 0;
};

}  // namespace platform
