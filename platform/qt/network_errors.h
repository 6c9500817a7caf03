#pragma once
// How a finished QNetworkReply reads: an answer (any HTTP status, its body counts) or a
// failure, told with the error codes and texts the app knows from its URL connections.

#include <QNetworkReply>

#include "platform/url_connection.h"

namespace platform::qt {

// True when `error` only reports the HTTP status of a complete answer (404, 500, ...).
bool isHttpStatusError(QNetworkReply::NetworkError error);

// The connection failure for `error`; `errorString` describes the ones without a text here.
URLError urlErrorFor(QNetworkReply::NetworkError error, const QString& errorString);

}  // namespace platform::qt
