/*
 * Decides how the internet is reached. A loopback service is always reached; otherwise
 * QNetworkInformation answers when a backend loaded and its reachability is known. Failing that,
 * the route table and Qt's interface list are read afresh on every call. The backend is loaded
 * once, at construction, and kept as a flag.
 */
#include "platform/qt/qt_reachability.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QUrl>

#include "platform/qt/route_table.h"

namespace platform::qt {
namespace {

bool loadNetworkInformation() {
    if (QNetworkInformation::instance() != nullptr)
        return true;
    // Tries the platform's default backend, then any backend that reports reachability; when
    // neither loads, every later query goes to the interfaces.
    return QNetworkInformation::loadDefaultBackend() ||
           QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

// An interface that is up, not loopback, and carries the default route.
NetworkStatus fromInterfaces() {
    // Where the route table cannot be read, no interface counts as routed.
    QFile table("/proc/net/route");
    if (!table.open(QIODevice::ReadOnly))
        return NetworkStatus::NotReachable;
    const auto routed = defaultRouteInterfaces(table.readAll().toStdString());
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) &&
            routed.count(interface.name().toStdString()) != 0)
            return NetworkStatus::ReachableViaWiFi;
    }
    return NetworkStatus::NotReachable;
}

}  // namespace

bool isLoopbackURL(const std::string& url) {
    const QString host = QUrl(QString::fromStdString(url)).host();
    return host.compare("localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QtReachability::QtReachability(const std::string& serviceURL)
    : loopbackService_(isLoopbackURL(serviceURL)), informationLoaded_(loadNetworkInformation()) {}

NetworkStatus QtReachability::currentReachabilityStatus() const {
    if (loopbackService_)
        return NetworkStatus::ReachableViaWiFi;
    const auto* information = informationLoaded_ ? QNetworkInformation::instance() : nullptr;
    // An Unknown answer is treated like no backend: the route table decides.
    if (information == nullptr ||
        information->reachability() == QNetworkInformation::Reachability::Unknown)
        return fromInterfaces();
    if (information->reachability() != QNetworkInformation::Reachability::Online)
        return NetworkStatus::NotReachable;
    // Any medium but Cellular, Ethernet or Unknown included, counts as Wi-Fi.
    return information->transportMedium() == QNetworkInformation::TransportMedium::Cellular
               ? NetworkStatus::ReachableViaWWAN
               : NetworkStatus::ReachableViaWiFi;
}

}  // namespace platform::qt
