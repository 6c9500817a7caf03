#pragma once
// GET /maps?output=dragdir&saddr=<lat>,<lng>&daddr=<lat>,<lng>: the driving directions.

namespace httplib {
class Server;
}

namespace demo {

void addDirectionsRoute(httplib::Server& server);

}  // namespace demo
