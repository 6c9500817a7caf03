#include "platform/qt/qt_download_transport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>
#include <QUrl>
#include <memory>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/blocking_fetch.h"
#include "platform/qt/network_errors.h"
#include "platform/qt/wake_fd.h"
#include "platform/url_masking.h"

namespace platform::qt {
namespace {

constexpr int kQuietLimitMs = 60'000;
// A body cut again and again is given up after this many resumes.
constexpr int kMostResumes = 5;

URLError failed(URLError error, const std::string& url) {
    error.failingURL = maskPassword(url);
    return error;
}

// The whole length from "bytes 100-199/200", or -1.
qint64 totalOfContentRange(const QByteArray& value) {
    const qsizetype slash = value.lastIndexOf('/');
    bool ok = false;
    const qint64 total = slash < 0 ? -1 : value.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? total : -1;
}

struct Attempt {
    enum class End { Answered, Cut, Failed, Cancelled };
    End end = End::Failed;
    URLError error{};
    qint64 received = 0;  // bytes in the file afterwards
    bool takesRanges = false;
};

// One request for the body from `offset` on, appended to `out` (from the start when the
// server ignores the range).
Attempt attempt(WorkerContext& job, const std::string& url, QFile& out, qint64 offset,
                DownloadTransport::Progress& progress) {
    Attempt result;
    result.received = offset;
    QEventLoop loop;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setTransferTimeout(kQuietLimitMs);
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");

    // The cancel comes on another thread and only writes to an eventfd this loop watches.
    WakeFd cancelled;
    if (cancelled.fd < 0) {
        result.error = {-1, "Cannot wait for the answer."};
        return result;
    }
    QSocketNotifier cancelNotifier(cancelled.fd, QSocketNotifier::Read);
    QObject::connect(&cancelNotifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    WakeUp wake = job.onCancel([fd = cancelled.fd] { eventfd_write(fd, 1); });

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool headed = false;
    bool writeFailed = false;
    qint64 expected = -1;
    auto head = [&] {
        if (headed)
            return;
        headed = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        result.takesRanges =
            reply->rawHeader("Accept-Ranges").trimmed() == "bytes" || status == 206;
        if (offset > 0 && status == 206) {
            const qint64 total = totalOfContentRange(reply->rawHeader("Content-Range"));
            expected = total >= 0 ? total : offset + length;
            progress.resumed(offset, expected);
        } else {
            if (offset > 0) {  // the whole body again
                out.resize(0);
                out.seek(0);
                result.received = 0;
            }
            expected = reply->header(QNetworkRequest::ContentLengthHeader).isValid() ? length : -1;
            progress.response(status);
        }
    };
    auto drain = [&] {
        head();
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty() || writeFailed)
            return;
        if (out.write(bytes) != bytes.size()) {
            writeFailed = true;
            loop.quit();
            return;
        }
        result.received += bytes.size();
        progress.wrote(bytes.size(), result.received, expected);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    wake = WakeUp();
    QObject::disconnect(reply.get(), nullptr, &loop, nullptr);
    if (job.isCancelled()) {
        result.end = Attempt::End::Cancelled;
    } else if (writeFailed) {
        result.error = {-3000, "Cannot write the file."};
    } else if (reply->isFinished()) {
        const QNetworkReply::NetworkError error = reply->error();
        const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (hasStatus)
            drain();
        if (hasStatus && (error == QNetworkReply::NoError || isHttpStatusError(error)) &&
            (expected < 0 || result.received >= expected)) {
            result.end = Attempt::End::Answered;
        } else {
            result.end =
                hasStatus && result.received > offset ? Attempt::End::Cut : Attempt::End::Failed;
            result.error = error == QNetworkReply::NoError
                               ? URLError{-1005, "The network connection was lost."}
                               : urlErrorFor(error, reply->errorString());
        }
    }
    if (!reply->isFinished())
        reply->abort();
    reply.reset();
    return result;
}

}  // namespace

std::optional<URLError> QtDownloadTransport::transfer(WorkerContext& job, const std::string& url,
                                                      const std::filesystem::path& file,
                                                      Progress& progress) {
    if (job.isCancelled())
        return failed(fetchCancelledError(), url);
    QFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed({-3000, "Cannot create the file."}, url);

    std::optional<URLError> error;
    qint64 offset = 0;
    for (int resumes = 0;; ++resumes) {
        const Attempt result = attempt(job, url, out, offset, progress);
        // What the manager handed to this thread's event loop for deletion goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (result.end == Attempt::End::Answered)
            break;
        if (result.end == Attempt::End::Cancelled) {
            error = fetchCancelledError();
            break;
        }
        if (result.end != Attempt::End::Cut || !result.takesRanges || resumes == kMostResumes) {
            error = result.error;
            break;
        }
        offset = result.received;
    }
    out.close();
    if (!error && out.error() != QFileDevice::NoError)
        error = URLError{-3000, "Cannot write the file."};
    if (error)
        return failed(*error, url);
    return std::nullopt;
}

}  // namespace platform::qt
