#include "platform/qt/qt_media.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/environment.h"

namespace platform::qt {
namespace {

// Enough for an answer to the first byte; a server that ignores the range is cut here.
constexpr std::size_t kProbeBodyBytes = 4096;
// The session's load limit ends a probe; the fetch's own limit, a little later, only backs
// it up.
constexpr double kProbeGraceSeconds = 1;
// A jump to the end of at least this, and of two of the clip's largest steps, is a clip
// whose bytes ended there (milliseconds).
constexpr qint64 kShortEndMilliseconds = 500;

}  // namespace

QtMediaSession::QtMediaSession(const std::string& url, MediaSessionClient& client,
                               double loadLimitSeconds)
    : client_(client), player_(new QMediaPlayer) {
    QMediaPlayer* player = player_;
    player->setVideoSink(new QVideoSink(player));
    // Sound only where there is someone to hear it.
    if (QGuiApplication::platformName() != "offscreen" && !QMediaDevices::audioOutputs().isEmpty())
        player->setAudioOutput(new QAudioOutput(player));

    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [this](QMediaPlayer::MediaStatus status) {
                         switch (status) {
                             case QMediaPlayer::EndOfMedia:
                                 if (endedShort()) {
                                     // It stopped where its bytes ended, not at the end.
                                     const qint64 reached = reachedBeforeEnd();
                                     position_ = previousPosition_ = reached;
                                     client_.mediaTimingChanged(reached / 1000.0,
                                                                player_->duration() / 1000.0, 0);
                                     fail();
                                     break;
                                 }
                                 [[fallthrough]];
                             case QMediaPlayer::LoadedMedia:
                             case QMediaPlayer::BufferingMedia:
                             case QMediaPlayer::BufferedMedia:
                                 reportStatus(PlayerStatus::ReadyToPlay);
                                 break;
                             case QMediaPlayer::InvalidMedia:
                                 fail();
                                 break;
                             default:
                                 break;
                         }
                     });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [this](QMediaPlayer::Error error, const QString&) {
                         if (error != QMediaPlayer::NoError)
                             fail();
                     });
    QObject::connect(player, &QMediaPlayer::positionChanged, player,
                     [this](qint64 position) { positionChanged(position); });
    QObject::connect(player, &QMediaPlayer::durationChanged, player, [this] { reportTiming(); });
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, player,
                     [this](QMediaPlayer::PlaybackState state) {
                         // The end of the clip stops it: it plays once.
                         if (state == QMediaPlayer::StoppedState)
                             wantsPlay_ = false;
                         reportTiming();
                     });

    const QUrl source(QString::fromStdString(url), QUrl::StrictMode);
    const bool overHttp = source.scheme() == "http" || source.scheme() == "https";
    // Reported from the event loop, never from inside the player's creation.
    if (!player->isAvailable() || url.empty() || !source.isValid() ||
        (!overHttp && !source.isLocalFile())) {
        QTimer::singleShot(0, player, [this, alive = std::weak_ptr(alive_)] {
            if (!alive.expired())
                fail();
        });
        return;
    }
    // Precise: a coarse timer may end the load a little before its limit.
    QTimer::singleShot(std::chrono::milliseconds(std::llround(loadLimitSeconds * 1000)),
                       Qt::PreciseTimer, player, [this, alive = std::weak_ptr(alive_)] {
                           if (!alive.expired() && status_ == PlayerStatus::Unknown)
                               fail();
                       });
    if (overHttp)
        probe(url, loadLimitSeconds);
    else
        player->setSource(source);
}

void QtMediaSession::probe(const std::string& url, double limitSeconds) {
    // The body works on copies; only its post, which never runs once the scope is gone or
    // cancelled, reaches this session.
    scope_.startWorker([this, url, limitSeconds](WorkerContext& job) {
        FetchResult answer;
        if (BlockingFetcher* fetcher = installedFetcher())
            answer = fetcher->fetch(job, {.url = url,
                                          .timeoutSeconds = limitSeconds + kProbeGraceSeconds,
                                          .headers = {{"Range", "bytes=0-0"}},
                                          .maxBodyBytes = kProbeBodyBytes,
                                          .cutAtCap = true});
        else
            answer.error = URLError{-1, "No fetcher to ask the server."};
        job.post([this, answer = std::move(answer)] { probed(answer); });
    });
}

void QtMediaSession::probed(const FetchResult& answer) {
    if (status_ != PlayerStatus::Unknown || !player_)
        return;
    if (!answer.ok()) {
        fail();
        return;
    }
    player_->setSource(QUrl(QString::fromStdString(answer.url)));
}

QtMediaSession::~QtMediaSession() {
    alive_.reset();  // its timers' calls end here
    if (!player_)
        return;
    // The player may be in the middle of its own signal: it goes at the next turn.
    QObject::disconnect(player_, nullptr, nullptr, nullptr);
    player_->stop();
    player_->deleteLater();
}

void QtMediaSession::play() {
    wantsPlay_ = true;
    if (player_ && status_ == PlayerStatus::ReadyToPlay)
        player_->play();
}

void QtMediaSession::pause() {
    wantsPlay_ = false;
    if (player_ && status_ == PlayerStatus::ReadyToPlay)
        player_->pause();
}

void QtMediaSession::seek(double seconds) {
    if (!player_)
        return;
    // A jump the user asked for is no step of the clip, nor an end that came short.
    position_ = previousPosition_ = static_cast<qint64>(seconds * 1000);
    player_->setPosition(position_);
}

void QtMediaSession::positionChanged(qint64 position) {
    const qint64 duration = player_ ? player_->duration() : 0;
    if (position > position_ && (duration <= 0 || position < duration))
        largestStep_ = std::max(largestStep_, position - position_);
    previousPosition_ = position_;
    position_ = position;
    reportTiming();
}

qint64 QtMediaSession::reachedBeforeEnd() const {
    const qint64 duration = player_ ? player_->duration() : 0;
    // The end is reported after the position has jumped to it: the jump starts before.
    return duration > 0 && position_ >= duration ? previousPosition_ : position_;
}

bool QtMediaSession::endedShort() const {
    const qint64 duration = player_ ? player_->duration() : 0;
    return duration > 0 &&
           duration - reachedBeforeEnd() >= std::max(kShortEndMilliseconds, 2 * largestStep_);
}

void QtMediaSession::fail() {
    if (status_ == PlayerStatus::Failed)
        return;
    // Final before the player stops: what it reports while stopping changes nothing.
    status_ = PlayerStatus::Failed;
    wantsPlay_ = false;
    scope_.cancelAll();
    if (player_)
        player_->stop();
    client_.mediaStatusChanged(PlayerStatus::Failed);
}

void QtMediaSession::reportStatus(PlayerStatus status) {
    // Failed is final: a player stopped after an error still reports its media loaded.
    if (status == status_ || status_ == PlayerStatus::Failed)
        return;
    status_ = status;
    // Asked to play before it was ready: it plays now.
    if (status == PlayerStatus::ReadyToPlay && wantsPlay_ && player_)
        player_->play();
    client_.mediaStatusChanged(status);
}

void QtMediaSession::reportTiming() {
    // A failed clip stays where it failed, whatever the stopped player says.
    if (!player_ || status_ == PlayerStatus::Failed)
        return;
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    client_.mediaTimingChanged(player_->position() / 1000.0, player_->duration() / 1000.0,
                               playing || wantsPlay_ ? 1 : 0);
}

QtMediaService::QtMediaService(double loadLimitSeconds) : loadLimitSeconds_(loadLimitSeconds) {
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/multimedia");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND") &&
        !plugins.entryList({"*ffmpegmediaplugin*"}, QDir::Files).isEmpty())
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

std::unique_ptr<MediaSession> QtMediaService::open(const std::string& url,
                                                   MediaSessionClient& client) {
    return std::make_unique<QtMediaSession>(url, client, loadLimitSeconds_);
}

}  // namespace platform::qt
