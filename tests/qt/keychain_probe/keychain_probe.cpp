// The Qt runtime's secure store driven from the command line, so that a test can use it in a
// D-Bus session of its own and across relaunches:
//
//   keychain-probe DATA_DIR [write KEY VALUE | remove KEY | read KEY | ask KEY]...
//
// A read waits for the store's answer (the event loop runs meanwhile) and prints "KEY: VALUE"
// or "KEY absent"; an ask goes on at once and prints the same when the answer comes (the
// probe waits for every answer before it ends). The last line says where the store keeps its
// secrets: "keychain", or "memory" once it found no keychain to ask.

#include <QCoreApplication>
#include <QEventLoop>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/qt_runtime.h"

namespace {

void print(const std::string& key, const std::optional<std::string>& value) {
    std::cout << key << (value ? ": " + *value : " absent") << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: keychain-probe DATA_DIR [write KEY VALUE | remove KEY | read KEY | "
                     "ask KEY]...\n";
        return 2;
    }
    platform::qt::QtRuntime runtime({.dataDirectory = argv[1], .keychainService = "tracker-tests"});
    auto& store = runtime.secureStore();
    int unanswered = 0;
    for (int i = 2; i < argc;) {
        const std::string command = argv[i];
        const int left = argc - i - 1;
        if (command == "write" && left >= 2) {
            store.write(argv[i + 1], argv[i + 2]);
            i += 3;
        } else if (command == "remove" && left >= 1) {
            store.remove(argv[i + 1]);
            i += 2;
        } else if ((command == "read" || command == "ask") && left >= 1) {
            const std::string key = argv[i + 1];
            ++unanswered;
            auto answered = std::make_shared<bool>(false);
            store.readAsync(key, [&unanswered, key, answered](std::optional<std::string> value) {
                print(key, value);
                *answered = true;
                --unanswered;
            });
            while (command == "read" && !*answered)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            i += 2;
        } else {
            std::cerr << "keychain-probe: cannot make sense of " << command << '\n';
            return 2;
        }
    }
    while (unanswered > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::cout << (store.usesMemory() ? "memory" : "keychain") << '\n';
    return 0;
}
