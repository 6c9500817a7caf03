// The Qt push service ends with the runtime that made it, whatever its registration is
// doing at that moment.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "platform/qt/qt_runtime.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::qt::QtRuntime;
using qt_testing::LoopbackHttpServer;

// A program that quits right after launch (a script's first command failing) ends its
// runtime before the registration's answer is delivered.
TEST(QtPushServiceTest, ARuntimeEndsWhileItsRegistrationIsUnanswered) {
    LoopbackHttpServer silentGateway;
    silentGateway.route("/push/register", {.behaviour = LoopbackHttpServer::Behaviour::Silent});
    for (const std::string gateway : {std::string(), silentGateway.url("/")}) {
        SCOPED_TRACE(gateway.empty() ? "no gateway" : "a gateway that never answers");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QtRuntime runtime({.dataDirectory = dir.path().toStdString(),
                           .keychainService = "tracker-tests",
                           .pushGatewayURL = gateway});
        runtime.environment().push->registerForRemoteNotifications();
    }
}

}  // namespace
