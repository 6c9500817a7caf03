/*
 * Registers the map-tile handler. A path that parses to a tile id gets that tile from the cache,
 * with its ETag and a day of caching, or a bodiless 304 when the client's If-None-Match matches.
 */
#include "tools/demo-service/tile_route.h"

#include <httplib.h>

#include "tools/demo-service/map_tiles.h"

namespace demo {

void addTileRoute(httplib::Server& server, TileCache& tiles, Fault fault, double slowPause,
                  StopSignal& stop) {
    server.Get("/tiles/.*", [&tiles, fault, slowPause, &stop](const httplib::Request& request,
                                                              httplib::Response& response) {
        const auto id = tileOfPath(request.path);
        if (!id) {
            response.status = 404;
            response.set_content("no such tile; expected /tiles/{z}/{x}/{y}.png, zoom 0 to 19",
                                 "text/plain");
            return;
        }
        const auto tile = tiles.tile(*id);
        // The slow pause comes before the ETag check, so conditional requests that end in 304 are
        // delayed too.
        if (fault == Fault::HttpSlow)
            stop.waitFor(slowPause);
        response.set_header("Cache-Control", "max-age=86400");
        response.set_header("ETag", tile->etag);
        if (etagMatches(request.get_header_value("If-None-Match"), tile->etag)) {
            response.status = 304;
            return;
        }
        response.set_content(tile->png, "image/png");
    });
}

}  // namespace demo
