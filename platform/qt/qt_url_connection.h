#pragma once
// One running request over a QNetworkReply. The response comes once, before the first
// data; the body in pieces as it arrives; then the finish or the failure. Any HTTP status
// is an answer whose body counts; only a transfer that ends without one fails.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/url_connection.h"

namespace platform::qt {

class QtURLConnection : public URLConnection {
  public:
    QtURLConnection(URLRequest request, URLConnectionDelegate& delegate,
                    QNetworkAccessManager& manager);
    ~QtURLConnection() override;

  protected:
    void stop() override;

  private:
    void readyRead();
    void finished();
    // Delivers the response the first time it is called; false when the delegate destroyed
    // or cancelled this connection meanwhile.
    bool responseDelivered();
    void releaseReply();

    QObject receiver_;  // the context of the reply's signals: disconnected as one
    QPointer<QNetworkReply> reply_;
    bool responseSent_ = false;
    // Expires with this object: a handler copies it before each delivery, after which the
    // delegate may have destroyed the connection. Checked before any member is used, even
    // a member function (calling one on a destroyed object is undefined).
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform::qt
