/*
 * Downloads a URL into a file on the calling worker's thread, resuming a cut body with ranged
 * requests. `transfer` opens the file truncated, then calls `attempt` in a loop, one request each.
 * Each `attempt` builds its own network manager and event loop. Its `head` step judges the answer
 * with `decideResumeAnswer`, and its `drain` step appends arriving bytes to the file. After each
 * request, the loop picks the next one from the way it ended: appended from the cut byte, taken
 * whole, or given up. A cancel from another thread wakes the running loop through an eventfd.
 */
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
#include "platform/download_resume.h"
#include "platform/qt/network_errors.h"
#include "platform/qt/wake_fd.h"
#include "platform/url_masking.h"

namespace platform::qt {
namespace {

// A body cut again and again, or whose resumes never fit, is given up after this many
// further requests.
constexpr int kMostResumes = 5;

// The failing URL is reported with any password masked.
URLError failed(URLError error, const std::string& url) {
    error.failingURL = maskPassword(url);
    return error;
}

// The body asked for across a transfer's requests: what its last whole answer said of it.
struct Body {
    BodyValidators validators;
    qint64 length = -1;  // the length it announced; -1: unknown
};

// The outcome of one request; `received` counts every byte in the file, including those from
// earlier requests.
struct Attempt {
    enum class End { Answered, Cut, Failed, Cancelled, StartOver };
    End end = End::Failed;
    URLError error{};
    qint64 received = 0;  // bytes in the file afterwards
    bool takesRanges = false;
};

// Absent headers give an empty string, and surrounding spaces are trimmed.
std::string header(const QNetworkReply& reply, const char* name) {
    return reply.rawHeader(name).trimmed().toStdString();
}

// One request for the body from `ask.offset` on, appended to `out`, or the whole body when
// the answer is whole (`body` then learns its validators). An answer that does not continue
// the body in the file ends the request at its head: StartOver.
Attempt attempt(WorkerContext& job, const std::string& url, QFile& out, const ResumeRequest& ask,
                Body& body, int quietLimitMs, DownloadTransport::Progress& progress) {
    const qint64 offset = ask.offset;
    Attempt result;
    // The file already holds `offset` bytes from earlier requests, so the count starts there.
    result.received = offset;
    QEventLoop loop;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    // Qt ends the transfer when no byte arrives within this many milliseconds, which gives the
    // quiet limit.
    request.setTransferTimeout(quietLimitMs);
    // Byte offsets are the body's as sent: no compression that Qt would undo.
    request.setRawHeader("Accept-Encoding", "identity");
    // Only a resumed request carries Range; If-Range makes the server send the whole body instead
    // when its validator no longer matches.
    if (offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
        request.setRawHeader("If-Range", QByteArray::fromStdString(ask.ifRange));
    }

    // The cancel comes on another thread and only writes to an eventfd this loop watches.
    WakeFd cancelled;
    // Without the eventfd the request is never sent; the attempt ends Failed with error -1.
    if (cancelled.fd < 0) {
        result.error = {-1, "Cannot wait for the answer."};
        return result;
    }
    QSocketNotifier cancelNotifier(cancelled.fd, QSocketNotifier::Read);
    QObject::connect(&cancelNotifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    // `wake` keeps the cancel hook registered only while the loop runs; it is cleared at 166
    // before the fd and loop go away.
    WakeUp wake = job.onCancel([fd = cancelled.fd] { eventfd_write(fd, 1); });

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool headed = false;
    bool writeFailed = false;
    bool startOver = false;
    qint64 written = 0;  // by this request
    qint64 expected = -1;
    // `head` runs once, on the first readyRead or at finish, so every decision is made before any
    // byte is written.
    auto head = [&] {
        if (headed)
            return;
        headed = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant lengthHeader = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 length = lengthHeader.isValid() ? lengthHeader.toLongLong() : -1;
        const ResumeAnswerHead answer{status,
                                      header(*reply, "Content-Range"),
                                      {header(*reply, "ETag"), header(*reply, "Last-Modified")}};
        // Ranges count as supported if the server says `Accept-Ranges: bytes` or has just answered
        // 206.
        result.takesRanges =
            reply->rawHeader("Accept-Ranges").trimmed() == "bytes" || status == 206;
        switch (decideResumeAnswer(offset, body.validators, body.length, answer)) {
            case ResumeDecision::Append: {
                const auto range = parseContentRange(answer.contentRange);
                // For "bytes 1000-4999/5000" the expected size is 5000. Without a total, offset
                // 1000 and Content-Length 4000 also give 5000. Otherwise the size stays unknown
                // (-1).
                expected = range && range->total >= 0 ? range->total
                           : length >= 0              ? offset + length
                                                      : -1;
                progress.resumed(offset, expected);
                break;
            }
            case ResumeDecision::StartOver:
                startOver = true;
                loop.quit();
                break;
            case ResumeDecision::TakeWhole:
                // A whole answer to a ranged request replaces the bytes already kept, so the file
                // restarts at zero.
                if (offset > 0) {  // the whole body again, perhaps another one
                    out.resize(0);
                    out.seek(0);
                    result.received = 0;
                }
                body = {answer.validators, length};
                expected = length;
                progress.response(status);
                break;
        }
    };
    auto drain = [&] {
        head();
        // After a StartOver decision, no byte of the answer is read into the file.
        if (startOver || !reply->isOpen())  // a timed-out reply is closed
            return;
        const QByteArray bytes = reply->readAll();
        // Once a write has failed, later bytes are dropped rather than written after a gap.
        if (bytes.isEmpty() || writeFailed)
            return;
        if (out.write(bytes) != bytes.size()) {
            writeFailed = true;
            loop.quit();
            return;
        }
        written += bytes.size();
        result.received += bytes.size();
        progress.wrote(bytes.size(), result.received, expected);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may already be finished, so waiting would never end; the loop is entered only
    // otherwise.
    if (!reply->isFinished())
        loop.exec();
    wake = WakeUp();
    // This stops `drain` and `quit` from firing during the abort and deletion below.
    QObject::disconnect(reply.get(), nullptr, &loop, nullptr);
    // A cancel outranks every other outcome, and a failed write outranks StartOver.
    if (job.isCancelled()) {
        result.end = Attempt::End::Cancelled;
    } else if (writeFailed) {
        result.error = {-3000, "Cannot write the file."};
    } else if (startOver) {
        result.end = Attempt::End::StartOver;
    } else if (reply->isFinished()) {
        const QNetworkReply::NetworkError error = reply->error();
        const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // Bytes still buffered at finish are read now; this is skipped if no HTTP status ever
        // arrived.
        if (hasStatus)
            drain();
        if (startOver) {
            result.end = Attempt::End::StartOver;
        } else if (writeFailed) {
            result.error = {-3000, "Cannot write the file."};
        } else if (hasStatus && (error == QNetworkReply::NoError || isHttpStatusError(error)) &&
                   (expected < 0 || result.received >= expected)) {
            result.end = Attempt::End::Answered;
        } else {
            // A request counts as Cut only if it wrote at least one byte. A short body with no
            // network error is reported as -1005.
            result.end = hasStatus && written > 0 ? Attempt::End::Cut : Attempt::End::Failed;
            result.error = error == QNetworkReply::NoError
                               ? URLError{-1005, "The network connection was lost."}
                               : urlErrorFor(error, reply->errorString());
        }
    }
    // This path covers a cancel, a failed write or a StartOver, where the reply may still be
    // running.
    if (!reply->isFinished())
        reply->abort();
    reply.reset();
    return result;
}

void empty(QFile& out) {
    out.resize(0);
    out.seek(0);
}

}  // namespace

QtDownloadTransport::QtDownloadTransport(int quietLimitMs) : quietLimitMs_(quietLimitMs) {}

std::optional<URLError> QtDownloadTransport::transfer(WorkerContext& job, const std::string& url,
                                                      const std::filesystem::path& file,
                                                      Progress& progress) {
    // A job already cancelled never creates or truncates the file.
    if (job.isCancelled())
        return failed(fetchCancelledError(), url);
    QFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed({-3000, "Cannot create the file."}, url);

    std::optional<URLError> error;
    Body body;
    ResumeRequest ask;  // the whole body first
    // `resumes` counts further requests; on reaching kMostResumes (5) the loop gives up, so at
    // most six requests are made.
    for (int resumes = 0;; ++resumes) {
        const Attempt result = attempt(job, url, out, ask, body, quietLimitMs_, progress);
        // What the manager handed to this thread's event loop for deletion goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (result.end == Attempt::End::Answered)
            break;
        if (result.end == Attempt::End::Cancelled) {
            error = fetchCancelledError();
            break;
        }
        std::optional<ResumeRequest> next;
        // A Failed attempt leaves `next` empty. So does a Cut whose server takes no ranges, if
        // `requestAfterCut` finds no way to resume.
        if (result.end == Attempt::End::StartOver)
            next = ResumeRequest{};
        else if (result.end == Attempt::End::Cut)
            next = requestAfterCut(result.received, result.takesRanges, body.validators);
        // Giving up after repeated StartOvers reports -1011; other endings report their own
        // attempt's error.
        if (!next || resumes == kMostResumes) {
            error = result.end == Attempt::End::StartOver
                        ? URLError{-1011,
                                   "The server's answers to a resumed download did "
                                   "not make one file."}
                        : result.error;
            break;
        }
        // A restart from byte 0 empties the file and forgets the body, so the next whole answer
        // sets new validators.
        if (next->offset == 0) {
            empty(out);
            body = {};
        }
        ask = *next;
    }
    // Closing flushes the file, so a late write error is seen only after `close`.
    out.close();
    if (!error && out.error() != QFileDevice::NoError)
        error = URLError{-3000, "Cannot write the file."};
    if (error)
        return failed(*error, url);
    return std::nullopt;
}

}  // namespace platform::qt
