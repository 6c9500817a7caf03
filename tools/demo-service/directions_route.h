#pragma once
// GET /maps?output=dragdir&saddr=<lat>,<lng>&daddr=<lat>,<lng>: the driving directions;
// with Fault::DirectionsFail an HTTP 500 instead.

#include "tools/demo-service/faults.h"

namespace httplib {
class Server;
}

namespace demo {

void addDirectionsRoute(httplib::Server& server, Fault fault);

}  // namespace demo
