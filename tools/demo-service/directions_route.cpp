/*
 * Registers the GET /maps handler. The fault is checked first, then the query, and a good query is
 * answered with the route text as JavaScript.
 */
#include "tools/demo-service/directions_route.h"

#include <httplib.h>

#include "tools/demo-service/directions.h"

namespace demo {

void addDirectionsRoute(httplib::Server& server, Fault fault) {
    server.Get("/maps", [fault](const httplib::Request& request, httplib::Response& response) {
        // Checked before the query is looked at, so under this fault even malformed requests get
        // 500.
        if (fault == Fault::DirectionsFail) {
            response.status = 500;
            response.set_content("the directions service is failing", "text/plain");
            return;
        }
        auto points = parseDirectionsQuery(request.get_param_value("saddr"),
                                           request.get_param_value("daddr"));
        // A missing parameter reads as an empty string, which fails parsing and ends here with
        // 400.
        if (request.get_param_value("output") != "dragdir" || !points) {
            response.status = 400;
            response.set_content("expected output=dragdir&saddr=lat,lng&daddr=lat,lng",
                                 "text/plain");
            return;
        }
        response.set_content(directionsAnswer(points->first, points->second), "text/javascript");
    });
}

}  // namespace demo
