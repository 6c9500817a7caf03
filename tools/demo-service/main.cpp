// tracker-demo-service: the outside parties of the tracker app, on loopback.

#include <csignal>
#include <iostream>
#include <stdexcept>

#include "tools/demo-service/options.h"
#include "tools/demo-service/service.h"

int main(int argc, char** argv) {
    auto parsed = demo::parseOptions(argc, argv);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        std::cerr << argv[0] << ": " << *problem << "\n(--help lists the options)\n";
        return 2;
    }
    auto& options = std::get<demo::Options>(parsed);
    if (options.help) {
        std::cout << demo::usage(argv[0]);
        return 0;
    }

    // Blocked before any thread starts, so every thread inherits the mask and the signals
    // wait for sigwait below.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    try {
        demo::ServiceSettings settings;
        settings.options = options;
        settings.timing.alertInterval = options.alertEvery;
        demo::Service service(settings);
        demo::Ports ports = service.start();
        std::cout << "ready http=" << ports.http << " stream=" << ports.stream
                  << " snapshot=" << ports.snapshot << std::endl;
        int signal = 0;
        sigwait(&endSignals, &signal);
        service.stop();
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
