#include "platform/qt/network_errors.h"

#include "platform/url_masking.h"

namespace platform::qt {

bool isHttpStatusError(QNetworkReply::NetworkError error) {
    // Qt files 4xx answers under the content errors (2xx codes) and 400 under an invalid
    // operation, 5xx answers under the server errors (4xx codes).
    const int code = static_cast<int>(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

URLError urlErrorFor(QNetworkReply::NetworkError error, const QString& errorString) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
        case E::ConnectionRefusedError:
            return {-1004, "Could not connect to the server."};
        case E::HostNotFoundError:
            return {-1003, "A server with the specified hostname could not be found."};
        case E::TimeoutError:
        case E::OperationCanceledError:  // only the transfer time-out cancels a live reply
            return {-1001, "The request timed out."};
        case E::RemoteHostClosedError:
            return {-1005, "The network connection was lost."};
        case E::TemporaryNetworkFailureError:
        case E::NetworkSessionFailedError:
            return {-1009, "The Internet connection appears to be offline."};
        case E::TooManyRedirectsError:
            return {-1007, "Too many HTTP redirects."};
        case E::ProtocolUnknownError:
            return {-1002, "Unsupported URL."};
        case E::SslHandshakeFailedError:
            return {-1200,
                    "An SSL error has occurred and a secure connection to the server cannot be "
                    "made."};
        default:
            // Qt's own texts may quote the URL.
            return {-1, maskPassword(errorString.toStdString())};
    }
}

}  // namespace platform::qt
