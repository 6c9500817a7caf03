#include "tools/demo-service/snapshot_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace demo {

struct SnapshotServer::Impl {
    Impl(CameraPictures& p, AccessLog& l) : pictures(p), log(l) {}

    CameraPictures& pictures;
    AccessLog& log;
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listenerEnded{false};

    void addRoutes();
    void serveSnapshot(const httplib::Request& request, httplib::Response& response);
};

void SnapshotServer::Impl::addRoutes() {
    server.Get(R"(/([^/]+)/camera(\d+)\.jpeg)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   serveSnapshot(request, response);
               });
    server.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        log.write("SNAPSHOT " + request.method + " " + request.target);
    });
    // Idle keep-alive connections hold a worker; keep that short so stop() is prompt.
    server.set_keep_alive_timeout(1);
}

void SnapshotServer::Impl::serveSnapshot(const httplib::Request& request,
                                         httplib::Response& response) {
    const std::string& serial = request.matches[1];
    const std::string& digits = request.matches[2];
    if (digits.size() != 1 || digits[0] < '1' || digits[0] > '4') {
        response.status = 404;
        return;
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A silent camera answers with an empty picture: the app takes an empty body for a
    // camera without signal, while a failed fetch would tell it nothing about the camera.
    response.set_content(pictures.picture(serial, digits[0] - '0', now), "image/jpeg");
}

SnapshotServer::SnapshotServer(CameraPictures& pictures, AccessLog& log)
    : impl_(std::make_unique<Impl>(pictures, log)) {
    impl_->addRoutes();
}

SnapshotServer::~SnapshotServer() {
    stop();
}

int SnapshotServer::start(const std::string& bind, int port) {
    if (impl_->listener.joinable())
        throw std::runtime_error("snapshot server: already started");
    httplib::Server& server = impl_->server;
    const int bound = port == 0 ? server.bind_to_any_port(bind) : port;
    if (bound < 0 || (port != 0 && !server.bind_to_port(bind, port)))
        throw std::runtime_error("snapshot server: cannot listen on " + bind + ":" +
                                 std::to_string(port));
    impl_->listener = std::thread([impl = impl_.get()] {
        impl->server.listen_after_bind();
        impl->listenerEnded = true;
    });
    // stop() only reaches a server that is already running.
    while (!server.is_running() && !impl_->listenerEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void SnapshotServer::stop() {
    if (!impl_->listener.joinable())
        return;
    impl_->server.stop();
    impl_->listener.join();
}

}  // namespace demo
