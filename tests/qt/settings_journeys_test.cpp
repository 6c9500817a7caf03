// A user's journey through the settings screen in the real app against the demo service: a
// default device chosen in the picker is the one the menu's stream request then opens.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

// Substring test shared by every check below.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// An unopenable or missing file reads as empty text, so the containment checks that use it fail
// instead of the test crashing.
std::string readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The demo service writes every request to the access log. The script signs in, opens the
// settings, and dumps the screen before the picker. Tapping row 2 opens the device picker, which
// is dumped and then set to "Trailer North"; row 2 must then show that device's serial. Finally
// the script opens the HTTP stream, waits for camera 4's pane to leave its 0x0 size, and quits.
TEST(SettingsJourneys, TheTrailerChosenAsDefaultIsTheOneTheStreamRequestOpens) {
    QTemporaryDir dir;
    const QString accessLog = dir.filePath("access.log");
    qt_testing::DemoServiceProcess service({"--access-log", accessLog});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    qt_testing::kSignInAsDemo +
                                        "tap \"Settings\"\n"
                                        "wait-for \"screen: SettingsViewController\" 10\n"
                                        "dump\n"
                                        "tap-row 2\n"
                                        "wait-for \"picker devices_picker:\" 30\n"
                                        "dump\n"
                                        "pick devices_picker \"Trailer North\"\n"
                                        "wait-for \"row 2: Default Device: WDL77300239C\" 10\n"
                                        "back\n"
                                        "wait-for \"screen: MainMenuViewController\" 10\n"
                                        "tap \"Stream over HTTP\"\n"
                                        "wait-for \"screen: FourStreamsViewController\" 30\n"
                                        "wait-for-change \"mCameraView4: 0x0\" 30\n"
                                        "back\n"
                                        "wait-for \"screen: MainMenuViewController\" 10\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto dumps = qt_testing::dumpsOf(result.out);
    // The script issues exactly two dump commands.
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    // Each expected text joins a row's label to its switch with a newline, so the switch must
    // follow its own row directly. Every switch starts off, and no default device is set yet.
    for (const char* line :
         {"row 0: Auto Update\nswitch autoUpdateSwitch: off\n",
          "row 1: Push Notifications\nswitch pushNotificationsSwitch: off\n",
          "row 2: Default Device: N/A\n", "row 3: Auto login\nswitch autoLoginSwitch: off\n",
          "item: Sign out\n"})
        EXPECT_TRUE(has(dumps[0], line)) << line << dumps[0];
    // The picker offers the three devices in this order.
    EXPECT_TRUE(
        has(dumps[1], "picker devices_picker: Delivery Van | Service Truck | Trailer North"))
        << dumps[1];
    // The request's log line shows the phone and the four cameras, never the password.
    EXPECT_TRUE(has(result.err, "RequestSreamingVideo Url=http://127.0.0.1:")) << result.err;
    // The password is masked as five asterisks in the app's log line, and the raw value never
    // appears.
    EXPECT_TRUE(has(result.err, "listDevices.php?username=demo&password=*****&token="))
        << result.err;
    EXPECT_FALSE(has(result.err, "password=demo")) << result.err;
    const std::string log = readFile(accessLog);
    // Only the chosen device's cameras were fetched. The other serial, which the picker listed
    // first, was never requested.
    EXPECT_TRUE(has(log, "SNAPSHOT GET /WDL77300239C/camera4.jpeg")) << log;
    EXPECT_FALSE(has(log, "SNAPSHOT GET /WDL7730021A/")) << log;
    // The choice is saved under the BBBK key in the settings file, so it outlasts the run.
    EXPECT_TRUE(has(readFile(dir.filePath("data/settings.ini")), "BBBK=WDL77300239C"));
}

}  // namespace
