#include "platform/qt/qt_blocking_fetcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/qt/network_errors.h"
#include "platform/qt/wake_fd.h"
#include "platform/url_masking.h"

namespace platform::qt {
namespace {

// Longer limits are cut to this (about 24 days), which a QTimer still takes.
constexpr double kLongestLimit = 2e6;

FetchResult failed(URLError error, const std::string& url) {
    error.failingURL = maskPassword(url);
    FetchResult result;
    result.error = std::move(error);
    return result;
}

// The answer with at most `maxBodyBytes` of its body.
FetchResult answerOf(QNetworkReply& reply, qint64 maxBodyBytes) {
    FetchResult result;
    result.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        result.headers.emplace_back(name.toLower().toStdString(), value.toStdString());
    const QByteArray body = reply.read(maxBodyBytes);
    result.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
    result.url = reply.url().toString().toStdString();
    return result;
}

}  // namespace

FetchResult QtBlockingFetcher::fetch(WorkerContext& job, const FetchRequest& request) {
    if (job.isCancelled())
        return failed(fetchCancelledError(), request.url);

    enum class End { Finished, TimedOut, Cancelled, TooLarge };
    End end = End::Finished;
    FetchResult result;
    {
        // Everything here lives on this thread and goes before the call returns.
        QEventLoop loop;
        QNetworkAccessManager manager;
        manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkRequest qrequest(QUrl(QString::fromStdString(request.url)));
        for (const auto& [name, value] : request.headers)
            qrequest.setRawHeader(QByteArray::fromStdString(name),
                                  QByteArray::fromStdString(value));

        // The cancel comes on another thread: it only writes to an eventfd this thread's
        // loop watches, a hand-over ThreadSanitizer can follow (Qt's own event queue it
        // cannot see).
        WakeFd cancelled;
        if (cancelled.fd < 0)
            return failed({-1, "Cannot wait for the answer."}, request.url);
        QSocketNotifier cancelNotifier(cancelled.fd, QSocketNotifier::Read);
        QObject::connect(&cancelNotifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        WakeUp wake = job.onCancel([fd = cancelled.fd] { eventfd_write(fd, 1); });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            end = End::TimedOut;
            loop.quit();
        });
        deadline.start(static_cast<int>(
            std::lround(std::clamp(request.timeoutSeconds, 0.0, kLongestLimit) * 1000)));

        std::unique_ptr<QNetworkReply> reply(manager.get(qrequest));
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The announced length (-1 when none) or what came so far.
        const auto limit = static_cast<qint64>(
            std::min<std::size_t>(request.maxBodyBytes, std::numeric_limits<qint64>::max()));
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                         [&](qint64 received, qint64 total) {
                             if (received > limit || total > limit) {
                                 end = End::TooLarge;
                                 loop.quit();
                             }
                         });
        if (!reply->isFinished())
            loop.exec();
        wake = WakeUp();
        if (job.isCancelled())
            end = End::Cancelled;
        else if (end == End::Finished && reply->isFinished() && reply->size() > limit)
            end = End::TooLarge;
        QObject::disconnect(reply.get(), nullptr, &loop, nullptr);
        if (end == End::TooLarge && request.cutAtCap) {
            result = answerOf(*reply, limit);
            end = End::Finished;
        } else if (end == End::Finished && reply->isFinished()) {
            const QNetworkReply::NetworkError error = reply->error();
            const bool answered =
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
                (error == QNetworkReply::NoError || isHttpStatusError(error));
            result = answered ? answerOf(*reply, limit)
                              : failed(urlErrorFor(error, reply->errorString()), request.url);
        }
        if (!reply->isFinished())
            reply->abort();
    }
    // What the manager handed to this thread's event loop for deletion goes now, since the
    // thread may never run an event loop again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    switch (end) {
        case End::Cancelled:
            return failed(fetchCancelledError(), request.url);
        case End::TimedOut:
            return failed(fetchTimedOutError(), request.url);
        case End::TooLarge:
            return failed(fetchTooLargeError(), request.url);
        case End::Finished:
            break;
    }
    return result;
}

}  // namespace platform::qt
