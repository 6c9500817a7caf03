#pragma once
// Media playback with Qt Multimedia: one QMediaPlayer a session, its status and errors
// mapped to the player model's status on the main thread. Without a media backend, a bad
// URL or a load that never ends, the status becomes Failed rather than staying unknown.
// Offscreen (tests, scripts) no audio output is made, so no sound device is needed.
// Each player decodes into its own video sink from the start: the ffmpeg backend runs its
// clock only with an output there when playing starts, so a pane that shows the player later
// (or never) must not be the one to give it its sink.

#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>
#include <memory>
#include <string>

#include "platform/media.h"

namespace platform::qt {

class QtMediaSession : public MediaSession {
  public:
    QtMediaSession(const std::string& url, MediaSessionClient& client);
    ~QtMediaSession() override;

    void play() override;
    void pause() override;
    void seek(double seconds) override;

    // For the host, which shows the picture; nullptr once the player is gone.
    QVideoSink* videoSink() const { return player_ ? player_->videoSink() : nullptr; }

  private:
    void fail();
    void reportStatus(PlayerStatus status);
    void reportTiming();

    MediaSessionClient& client_;
    QPointer<QMediaPlayer> player_;
    PlayerStatus status_ = PlayerStatus::Unknown;
    bool wantsPlay_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class QtMediaService : public MediaService {
  public:
    // Chooses Qt's ffmpeg backend where it is installed, unless QT_MEDIA_BACKEND says
    // otherwise: Qt 6.4's GStreamer backend crashes making a player when GStreamer's base
    // plugins are missing. Made before the first player.
    QtMediaService();

    // Seconds a clip may take to load before it counts as failed.
    static constexpr int kLoadLimitSeconds = 30;

    std::unique_ptr<MediaSession> open(const std::string& url, MediaSessionClient& client) override;
};

}  // namespace platform::qt
