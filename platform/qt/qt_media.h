#pragma once
// Media playback with Qt Multimedia: one QMediaPlayer a session, its status and errors
// mapped to the player model's status on the main thread. Without a media backend, a bad
// URL or a load that never ends, the status becomes Failed rather than staying unknown.
// A clip that loads and then cannot play on fails too, and Failed is final: an error while
// playing, or an end that comes short of the clip. Qt 6.4's ffmpeg backend reports no error
// for a clip whose bytes end early (the server's connection closes before its announced
// length): it jumps to the end (EndOfMedia, the position at the duration) from wherever the
// bytes ran out, 00:00 for a short clip. A jump to the end longer than the clip's own steps
// (two of its largest, half a second at least) is that failure.
// The ffmpeg backend opens a source on the main thread, blocking, with its own HTTP: an
// http(s) URL is first asked for its first byte by a worker (the runtime's blocking fetch:
// safe redirects, checked certificates, a time limit) and reaches the player, as the URL
// the redirects ended at, only once its server answers 2xx; file:// URLs go straight to
// it, other schemes fail.
// Offscreen (tests, scripts) no audio output is made, so no sound device is needed.
// Each player decodes into its own video sink from the start: the ffmpeg backend runs its
// clock only with an output there when playing starts, so a pane that shows the player later
// (or never) must not be the one to give it its sink.

#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>
#include <memory>
#include <string>

#include "platform/blocking_fetch.h"
#include "platform/media.h"
#include "platform/scope.h"

namespace platform::qt {

class QtMediaSession : public MediaSession {
  public:
    // Fails the load when the clip is not ready within `loadLimitSeconds`.
    QtMediaSession(const std::string& url, MediaSessionClient& client, double loadLimitSeconds);
    ~QtMediaSession() override;

    void play() override;
    void pause() override;
    void seek(double seconds) override;

    // For the host, which shows the picture; nullptr once the player is gone.
    QVideoSink* videoSink() const { return player_ ? player_->videoSink() : nullptr; }

  private:
    // Hands `url` to the player once its server answers.
    void probe(const std::string& url, double limitSeconds);
    void probed(const FetchResult& answer);
    void fail();
    void reportStatus(PlayerStatus status);
    void reportTiming();
    void positionChanged(qint64 position);
    // At EndOfMedia: where playing got before the jump to the end, and whether the end came
    // short of the clip there, its bytes ended early.
    qint64 reachedBeforeEnd() const;
    bool endedShort() const;

    MediaSessionClient& client_;
    QPointer<QMediaPlayer> player_;
    PlayerStatus status_ = PlayerStatus::Unknown;
    bool wantsPlay_ = false;
    // Milliseconds: the last two positions reported, and the largest step forward between
    // two reports short of the end (a frame's, or a seek's).
    qint64 position_ = 0;
    qint64 previousPosition_ = 0;
    qint64 largestStep_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    Scope scope_;  // the probe
};

class QtMediaService : public MediaService {
  public:
    // Chooses Qt's ffmpeg backend where it is installed, unless QT_MEDIA_BACKEND says
    // otherwise: Qt 6.4's GStreamer backend crashes making a player when GStreamer's base
    // plugins are missing. Made before the first player.
    explicit QtMediaService(double loadLimitSeconds = kLoadLimitSeconds);

    // Seconds a clip may take to load before it counts as failed.
    static constexpr int kLoadLimitSeconds = 30;

    std::unique_ptr<MediaSession> open(const std::string& url, MediaSessionClient& client) override;

  private:
    double loadLimitSeconds_;
};

}  // namespace platform::qt
