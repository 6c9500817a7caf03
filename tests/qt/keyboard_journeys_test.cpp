// The app used with the keyboard alone, as a desktop user does: signing in, opening and
// leaving screens, refreshing a list.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <string>

#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"

namespace {

class KeyboardJourneys : public ::testing::Test {
  protected:
    qt_testing::ProgramRun run(const std::string& script) {
        return qt_testing::runWendleScript(dir, service, script);
    }
    // The service logs a request once its answer has gone: give the last one a moment.
    int requestsTo(const std::string& path, int wanted) {
        int count = 0;
        for (int attempt = 0; attempt < 100 && count < wanted; ++attempt) {
            if (attempt > 0)
                QThread::msleep(20);
            QFile file(log);
            file.open(QIODevice::ReadOnly);
            const std::string text = file.readAll().toStdString();
            count = 0;
            for (auto at = text.find(path); at != std::string::npos; at = text.find(path, at + 1))
                ++count;
        }
        return count;
    }

    QTemporaryDir dir;
    QString log = dir.filePath("access.log");
    qt_testing::DemoServiceProcess service{{"--access-log", log}};
};

TEST_F(KeyboardJourneys, SignInOpenAListGoBackAndRefreshTheAlerts) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "key Tab\n"
            "type demo\n"
            "key Tab\n"
            "type demo\n"
            "expect \"field userNameTxtFld: demo\"\n"
            "key Return\n"
            "wait-for \"screen: MainMenuViewController\" 30\n"
            // The first Down selects the first row, "List of Devices".
            "key Down\n"
            "key Return\n"
            "wait-for \"screen: DevicesListViewController\" 10\n"
            "wait-for \"row 0: Delivery Van\" 30\n"
            "key Escape\n"
            "wait-for \"screen: MainMenuViewController\" 10\n"
            // The keys go on from the row the user came back from.
            "key Down\n"
            "key Return\n"
            "wait-for \"screen: AlertsViewController\" 10\n"
            "wait-for \"label: Impact Level\" 30\n"
            "key F5\n"
            "key Alt+Left\n"
            "wait-for \"screen: MainMenuViewController\" 10\n"
            "key Ctrl+Q\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(requestsTo("/verifyUsername.php?username=demo", 1), 1);
    EXPECT_EQ(requestsTo("/listAlerts.php", 2), 2) << "F5 fetches the alerts again";
}

// The registration form's gender comes from a picker the Gender button brings in: the
// picker takes the keys while it shows, and Return is its Done.
TEST_F(KeyboardJourneys, ChooseTheGenderWithThePicker) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "tap \"Create a new account\"\n"
            "wait-for \"screen: NewAccountViewController\" 10\n"
            "key Tab\n"
            "type newbie\n"
            // Country, area, the address (Tab leaves it rather than typing a tab), phone, Gender.
            "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
            "key Space\n"
            "key Down\n"
            "expect \"picker genderPickerView: M | F [1]\"\n"
            "key Return\n"
            "expect \"button: F\"\n"
            // Back on the Gender button: Tab goes on to the e-mail entry.
            "key Tab\n"
            "type new@example.com\n"
            "expect \"field emailTF: new@example.com\"\n"
            "expect \"field nameTF: newbie\"\n"
            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// The menu's device picker comes up from a row opened with Return and takes the keys; Return
// there takes the device it shows.
TEST_F(KeyboardJourneys, PickTheStreamsDeviceWithTheKeys) {
    const auto result = run(qt_testing::kSignInAsDemo +
                            // "Stream over Sockets", the seventh row.
                            "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                            "key Down\n"
                            "key Return\n"
                            "wait-for \"picker devices_picker: Delivery Van\" 30\n"
                            "key Return\n"
                            "wait-for \"screen: FourStreamsViewController\" 30\n"
                            "quit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// Keys a script names that are no keys fail the script instead of doing nothing.
TEST_F(KeyboardJourneys, AnUnknownKeyFailsTheScript) {
    const auto result = run("wait-for \"screen: ViewController\" 30\nkey Nokey\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("not a key sequence"), std::string::npos) << result.err;
}

}  // namespace
