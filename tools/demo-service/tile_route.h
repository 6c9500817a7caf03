#pragma once
// GET /tiles/{z}/{x}/{y}.png: the street grid's map tiles, with an ETag and a day's
// caching; 404 for anything that names no tile.

#include "tools/demo-service/faults.h"
#include "tools/demo-service/stop_signal.h"

namespace httplib {
class Server;
}

namespace demo {

class TileCache;

// `slowPause`: how long tiles wait in the HttpSlow mode; `stop` cuts that short. The
// answer-text faults leave pictures alone.
void addTileRoute(httplib::Server& server, TileCache& tiles, Fault fault, double slowPause,
                  StopSignal& stop);

}  // namespace demo
