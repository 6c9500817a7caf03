#include "platform/qt/qt_network.h"

#include "platform/qt/qt_url_connection.h"

namespace platform::qt {

QtNetwork::QtNetwork() {
    // Redirects to the same or a safer scheme, as a phone's URL loading does.
    manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

std::unique_ptr<URLConnection> QtNetwork::start(const URLRequest& request,
                                                URLConnectionDelegate& delegate) {
    return std::make_unique<QtURLConnection>(request, delegate, manager_);
}

}  // namespace platform::qt
