/*
 * Puts the app's XML endpoints onto an httplib server. route registers a handler that builds the
 * answer text, waits in the HttpSlow mode and passes the text through applyAnswerFault.
 * accountRoute wraps route with a World sign-in and remembers the request's push token before the
 * endpoint's own answer runs. Every handler reads or changes the one shared World.
 */
#include "tools/demo-service/web_service.h"

#include <httplib.h>

#include "tools/demo-service/answer_faults.h"
#include "tools/demo-service/answers.h"

namespace demo {
namespace {

// httplib gives an empty string for a missing key, so absent fields reach World as empty strings.
std::string param(const httplib::Request& request, const char* key) {
    return request.get_param_value(key);
}

// The clip folder as the client reached the service, so clip URLs work from its side.
std::string folderUrl(const httplib::Request& request) {
    std::string host = request.get_header_value("Host");
    if (host.empty())
        host = request.local_addr + ":" + std::to_string(request.local_port);
    return "http://" + host + "/vid_ftp/";
}

// This is positional aggregate initialisation, so the order of these keys must follow the field
// order of Registration.
Registration registration(const httplib::Request& request) {
    return {param(request, "name"),   param(request, "country"),  param(request, "area"),
            param(request, "adress"), param(request, "phone"),    param(request, "gender"),
            param(request, "email"),  param(request, "password"), param(request, "newsletter")};
}

}  // namespace

WebService::WebService(World& world, Fault fault, double slowPause, StopSignal& stop)
    : world_(world), fault_(fault), slowPause_(slowPause), stop_(stop) {}

// Every name given here contains a dot. A backslash is put before it so the regex matches a
// literal dot, turning "listAlerts.php" into "/listAlerts\.php".
void WebService::route(httplib::Server& server, const std::string& name, Answer answer) {
    std::string pattern = "/" + name;
    pattern.insert(pattern.find('.'), "\\");
    server.Get(pattern,
               [this, answer](const httplib::Request& request, httplib::Response& response) {
                   // The text is built before the slow pause, so the pause delays only the
                   // sending, not the World state the text shows.
                   std::string text = answer(request);
                   if (fault_ == Fault::HttpSlow)
                       stop_.waitFor(slowPause_);
                   response.set_content(applyAnswerFault(fault_, std::move(text)), "text/xml");
               });
}

void WebService::accountRoute(httplib::Server& server, const std::string& name,
                              AccountAnswer answer) {
    // A failed sign-in answers with an error status and never reaches the endpoint's answer. On
    // success, the account's stored name is passed on, not the typed user text.
    route(server, name, [this, answer](const httplib::Request& request) {
        auto account = world_.signIn(param(request, "username"), param(request, "password"));
        if (!account)
            return statusAnswer("error", "No account with this user name and password");
        // This runs on every signed-in request, so any endpoint can register a token. World
        // ignores empty tokens.
        world_.rememberToken(*account, param(request, "token"));
        return answer(request, *account);
    });
}

void WebService::addRoutes(httplib::Server& server) {
    // Passing the credential check is the whole answer.
    accountRoute(server, "verifyUsername.php", [](const httplib::Request&, const std::string&) {
        return statusAnswer("success");
    });

    route(server, "createUsername.php", [this](const httplib::Request& request) {
        // An empty problem text means success; any other text becomes the error message.
        std::string problem = world_.createAccount(registration(request));
        return problem.empty() ? statusAnswer("success") : statusAnswer("error", problem);
    });

    // Both variants: the settings screen's adds the phone's id and a camera count.
    accountRoute(server, "listDevices.php",
                 [this](const httplib::Request&, const std::string& account) {
                     return devicesAnswer(world_.devices(account));
                 });

    accountRoute(server, "locateDevice.php",
                 [this](const httplib::Request& request, const std::string& account) {
                     // Only the signed-in account's devices are searched, so another account's id
                     // gets the error below.
                     std::string id = param(request, "trackeddeviceid");
                     for (const auto& state : world_.devices(account))
                         if (state.device->id == id)
                             return devicesAnswer({state});
                     return statusAnswer("error", "No such device on this account");
                 });

    accountRoute(server, "listAlerts.php",
                 [this](const httplib::Request&, const std::string& account) {
                     auto alerts = world_.alerts(account);
                     return alertsAnswer(alerts, world_.now());
                 });

    accountRoute(server, "getVideos.php",
                 [this](const httplib::Request& request, const std::string& account) {
                     return videosAnswer(world_.videos(account), folderUrl(request));
                 });

    accountRoute(server, "request_manual_video.php",
                 [this](const httplib::Request&, const std::string& account) {
                     // NoDevice leaves the switch and falls through to the error answer.
                     switch (world_.requestManualVideo(account)) {
                         case ManualVideo::Accepted:
                             return statusAnswer("success", "The device records a moment now");
                         case ManualVideo::Pending:
                             return statusAnswer("already", "A recording is on its way");
                         case ManualVideo::NoDevice:
                             break;
                     }
                     return statusAnswer("error", "No device of this account can record");
                 });

    accountRoute(server, "request_streaming_video.php",
                 [this](const httplib::Request&, const std::string& account) {
                     // Answers with the same device list as listDevices.
                     return devicesAnswer(world_.devices(account));
                 });

    accountRoute(server, "removeAllVideos.php",
                 [this](const httplib::Request&, const std::string& account) {
                     world_.removeAllVideos(account);
                     return statusAnswer("success");
                 });
}

}  // namespace demo
