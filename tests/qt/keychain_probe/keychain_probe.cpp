// The Qt runtime's secure store driven from the command line, so that a test can use it in a
// D-Bus session of its own and across relaunches:
//
//   keychain-probe DATA_DIR [write KEY VALUE | remove KEY | read KEY]...
//
// A read prints "KEY: VALUE" or "KEY absent". The last line says where the store keeps its
// secrets: "keychain", or "memory" once the keychain failed to answer a read.

#include <QCoreApplication>
#include <iostream>
#include <string>

#include "platform/qt/qt_runtime.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::cerr
            << "usage: keychain-probe DATA_DIR [write KEY VALUE | remove KEY | read KEY]...\n";
        return 2;
    }
    platform::qt::QtRuntime runtime({.dataDirectory = argv[1], .keychainService = "tracker-tests"});
    auto& store = runtime.secureStore();
    for (int i = 2; i < argc;) {
        const std::string command = argv[i];
        const int left = argc - i - 1;
        if (command == "write" && left >= 2) {
            store.write(argv[i + 1], argv[i + 2]);
            i += 3;
        } else if (command == "remove" && left >= 1) {
            store.remove(argv[i + 1]);
            i += 2;
        } else if (command == "read" && left >= 1) {
            const auto value = store.read(argv[i + 1]);
            std::cout << argv[i + 1] << (value ? ": " + *value : " absent") << '\n';
            i += 2;
        } else {
            std::cerr << "keychain-probe: cannot make sense of " << command << '\n';
            return 2;
        }
    }
    std::cout << (store.usesMemory() ? "memory" : "keychain") << '\n';
    return 0;
}
