#pragma once
// URL connections over QNetworkAccessManager, on the main thread: redirects followed,
// a transfer time-out from the request, HTTPS with certificate checks.

#include <QNetworkAccessManager>
#include <memory>

#include "platform/url_connection.h"

namespace platform::qt {

class QtNetwork : public Network {
  public:
    QtNetwork();
    std::unique_ptr<URLConnection> start(const URLRequest& request,
                                         URLConnectionDelegate& delegate) override;

  private:
    QNetworkAccessManager manager_;
};

}  // namespace platform::qt
