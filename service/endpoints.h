#pragma once
// The catalogue of web-service requests. Each function returns the path and query
// relative to the service base URL, every text argument percent-encoded.

#include <string>

namespace service {

// The signed-in user's values that most requests carry.
struct Credentials {
    std::string userName;
    std::string password;
    std::string token;  // push token, "" while none is known
};

// Request tags: they route answers on screens with several kinds of request.
inline constexpr const char* kTagGetVideos = "GetVideos";
inline constexpr const char* kTagUserVideo = "User Video";
inline constexpr const char* kTagStreamingVideo9 = "Streaming Video 9";
inline constexpr const char* kTagStreamingVideo4 = "Streaming Video 4";
inline constexpr const char* kTagDevicesList = "Devices List";
inline constexpr const char* kTagRemoveAllVideos = "RemoveAllVideos";

namespace endpoints {

std::string verifyUsername(const std::string& userName, const std::string& password,
                           const std::string& token, const std::string& deviceId);

struct Registration {
    std::string name, country, area, adress, phone, gender, email, password, newsletter;
};
std::string createUsername(const Registration& form);

std::string listDevices(const Credentials& credentials);
// The settings screen's variant, with the phone identifier and the camera count.
std::string listDevices(const Credentials& credentials, const std::string& deviceId, int cams);
std::string locateDevice(const Credentials& credentials, const std::string& trackedDeviceId);
std::string listAlerts(const Credentials& credentials);
std::string getVideos(const std::string& userName, const std::string& password);
std::string requestManualVideo(const Credentials& credentials, const std::string& deviceId);
std::string requestStreamingVideo(const Credentials& credentials, const std::string& deviceId,
                                  int cams);
std::string removeAllVideos(const std::string& userName, const std::string& password);

// The no-signal clip under the video folder, relative to the base URL.
inline constexpr const char* kNoSignalClip = "vid_ftp/sdcards/nosignal_ph.mp4";

}  // namespace endpoints
}  // namespace service
