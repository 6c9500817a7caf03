/*
 * Builds the Tessaro brand: its names, service URL, legacy-only push registration, and its three
 * request flags off.
 */
#include "brands/brands.h"
#include "brands/shared_settings.h"

Brand tessaroBrand() {
    Brand brand;
    brand.displayName = "Tessaro";
    brand.loginTitle = "Tessaro Login";
    brand.serviceBaseURL = "http://service.tessaro.example/";
    brand.appId = TRACKER_APP_ID;
    brand.pushRegistration = PushRegistrationStyle::LegacyOnly;
    brand.logsAlertsRequest = false;
    brand.logsVideosRequest = false;
    brand.answersOrientationQuery = false;
    // Runs last and touches only the stream, directions and route fields.
    applySharedBuildSettings(brand);
    return brand;
}
