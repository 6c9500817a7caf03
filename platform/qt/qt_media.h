#pragma once
// Media playback with Qt Multimedia: one QMediaPlayer a session, its status and errors
// mapped to the player model's status on the main thread. Without a media backend, a bad
// URL or a load that never ends, the status becomes Failed rather than staying unknown.
// Offscreen (tests, scripts) no audio output is made, so no sound device is needed.

#include <QMediaPlayer>
#include <QPointer>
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

    // For the host, which shows the picture.
    QMediaPlayer* mediaPlayer() const { return player_; }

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
