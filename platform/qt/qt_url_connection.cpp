/*
 * Runs one GET through QNetworkAccessManager and turns the reply's signals into the delegate's
 * calls. readyRead delivers the response once and then each chunk. finished delivers what is left,
 * then the finish or a failure. Any delivery may destroy this object, so a weak copy of alive_ is
 * taken before it and checked after. The reply is disconnected and aborted when the connection
 * stops or is destroyed.
 */
#include "platform/qt/qt_url_connection.h"

#include <QNetworkRequest>
#include <QUrl>
#include <cmath>

#include "platform/qt/network_errors.h"

namespace platform::qt {
namespace {

URLResponse responseOf(const QNetworkReply& reply) {
    URLResponse response;
    // Zero when the reply has no status, since an invalid QVariant converts to 0.
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply.url().toString().toStdString();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers[name.toStdString()] = value.toStdString();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // -1 when the server sent no Content-Length.
    response.expectedContentLength = length.isValid() ? length.toLongLong() : -1;
    return response;
}

}  // namespace

QtURLConnection::QtURLConnection(URLRequest request, URLConnectionDelegate& delegate,
                                 QNetworkAccessManager& manager)
    : URLConnection(std::move(request), delegate) {
    QNetworkRequest qrequest(QUrl(QString::fromStdString(this->request().url)));
    // Seconds to milliseconds, rounded: 2.5 s gives 2500 ms; Qt ends a transfer that receives
    // nothing for that long.
    qrequest.setTransferTimeout(
        static_cast<int>(std::lround(this->request().timeoutSeconds * 1000)));
    reply_ = manager.get(qrequest);
    QObject::connect(reply_, &QNetworkReply::readyRead, &receiver_, [this] { readyRead(); });
    QObject::connect(reply_, &QNetworkReply::finished, &receiver_, [this] { finished(); });
}

QtURLConnection::~QtURLConnection() {
    releaseReply();
}

void QtURLConnection::stop() {
    releaseReply();
}

void QtURLConnection::releaseReply() {
    if (!reply_)
        return;
    // Disconnected before the abort, because abort emits finished, and the handlers must not run
    // for a stopped connection.
    QObject::disconnect(reply_, nullptr, &receiver_, nullptr);
    reply_->abort();
    // Possibly inside one of the reply's own signals: deleted once that has returned.
    reply_->deleteLater();
    reply_ = nullptr;
}

bool QtURLConnection::responseDelivered() {
    if (responseSent_)
        return true;
    responseSent_ = true;
    std::weak_ptr<int> alive = alive_;
    deliverResponse(responseOf(*reply_));
    // For example, a delegate that cancels on a 404 response makes this false, and no data or
    // finish follows.
    return !alive.expired() && !isCancelled();
}

void QtURLConnection::readyRead() {
    if (!responseDelivered())
        return;
    const QByteArray data = reply_->readAll();
    if (!data.isEmpty())
        deliverData({data.constData(), static_cast<std::size_t>(data.size())});
}

void QtURLConnection::finished() {
    const QNetworkReply::NetworkError error = reply_->error();
    // The reply counts as an answer when it has a status and either no error or an error that
    // isHttpStatusError accepts. A transfer that ended with no status fails.
    const bool answered = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
                          (error == QNetworkReply::NoError || isHttpStatusError(error));
    if (!answered) {
        deliverFailure(urlErrorFor(error, reply_->errorString()));
        return;
    }
    std::weak_ptr<int> alive = alive_;
    if (!responseDelivered())
        return;
    // Bytes that came with the finish and that readyRead has not yet taken.
    if (const QByteArray rest = reply_->readAll(); !rest.isEmpty()) {
        deliverData({rest.constData(), static_cast<std::size_t>(rest.size())});
        if (alive.expired() || isCancelled())
            return;
    }
    deliverFinish();
}

}  // namespace platform::qt
