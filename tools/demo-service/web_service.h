#pragma once
// The web service's endpoints: the ".php" requests the app sends, each checking the
// credentials in its query and answering with a short XML text.

#include <functional>
#include <string>

#include "tools/demo-service/faults.h"
#include "tools/demo-service/stop_signal.h"
#include "tools/demo-service/world.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace demo {

class WebService {
  public:
    // `slowPause`: how long answers wait in the HttpSlow mode; `stop` cuts that short.
    WebService(World& world, Fault fault, double slowPause, StopSignal& stop);

    void addRoutes(httplib::Server& server);

  private:
    using Answer = std::function<std::string(const httplib::Request&)>;
    using AccountAnswer =
        std::function<std::string(const httplib::Request&, const std::string& account)>;

    void route(httplib::Server& server, const std::string& name, Answer answer);
    // Like route, for requests that carry a user name and password.
    void accountRoute(httplib::Server& server, const std::string& name, AccountAnswer answer);

    World& world_;
    Fault fault_;
    double slowPause_;
    StopSignal& stop_;
};

}  // namespace demo
