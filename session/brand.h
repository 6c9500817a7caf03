#pragma once
// What tells the two brand programs apart, and the build settings both share.

#include <string>

enum class PushRegistrationStyle {
    ByOperatingSystemVersion,  // the registration call chosen by system version, logged
    LegacyOnly,                // always the single legacy call, not logged
};

struct Brand {
    std::string displayName;
    std::string loginTitle;
    std::string serviceBaseURL;  // "http://<host>/"
    // Its desktop entry's, icon's and metainfo's name: the brand's domain reversed, set in
    // brands/CMakeLists.txt with the packages' files.
    std::string appId;
    PushRegistrationStyle pushRegistration = PushRegistrationStyle::ByOperatingSystemVersion;
    bool answersOrientationQuery = true;
    bool logsAlertsRequest = true;  // the alerts list's "list Alerts: %@" line
    bool logsVideosRequest = true;  // the main menu's "GetVideos URL: %@" line

    // Shared build settings.
    std::string streamHost;
    int streamPort = 8080;
    int snapshotPort = 85;
    std::string directionsBaseURL;
    double routeDestinationLatitude = 0;
    double routeDestinationLongitude = 0;
};
