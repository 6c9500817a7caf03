// The Qt suite's entry: one QApplication for every test, offscreen unless told otherwise,
// and no session bus.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A session bus that cannot exist, for the suite and every program it starts: nothing
    // reaches the user's keyring. Tests that need a keyring start their own
    // (private_secret_service.h).
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
