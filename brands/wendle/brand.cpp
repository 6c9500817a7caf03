/*
 * Builds the Wendle brand: its names, service URL, push registration by OS version, and its three
 * request flags on.
 */
#include "brands/brands.h"
#include "brands/shared_settings.h"

Brand wendleBrand() {
    Brand brand;
    brand.displayName = "Wendle";
    brand.loginTitle = "wendle login";
    brand.serviceBaseURL = "http://service.wendle.example/";
    brand.appId = TRACKER_APP_ID;
    brand.pushRegistration = PushRegistrationStyle::ByOperatingSystemVersion;
    brand.logsAlertsRequest = true;
    brand.logsVideosRequest = true;
    brand.answersOrientationQuery = true;
    // Runs last and touches only the stream, directions and route fields.
    applySharedBuildSettings(brand);
    return brand;
}
