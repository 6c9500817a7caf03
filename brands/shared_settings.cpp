#include "brands/shared_settings.h"

// The stream server, the directions service and the route destination: the same for
// both brands. The demo service and the command line override them.
void applySharedBuildSettings(Brand& brand) {
    brand.streamHost = "stream.tracker.example";
    brand.streamPort = 8080;
    brand.snapshotPort = 85;
    brand.directionsBaseURL = "http://maps.google.com/";
    brand.routeDestinationLatitude = 44.426767;
    brand.routeDestinationLongitude = 26.102538;
}
