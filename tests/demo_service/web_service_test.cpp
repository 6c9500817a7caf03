// The web service end to end on loopback: requests built by the app's own catalogue,
// answers read with the app's own status words and XML reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "service/endpoints.h"
#include "service/status_words.h"
#include "service/xml_parser.h"
#include "tests/demo_service/running_service.h"

namespace demo {
namespace {

namespace endpoints = service::endpoints;
using service::Status;
using testing::RunningService;
using testing::TempDir;

// A fixed phone identifier, sent as given wherever a request names the phone; no test reads it
// back.
const std::string kPhone = "0E1F2A3B-4C5D-6E7F-8091-A2B3C4D5E6F7";
// The seeded demo login. The third field is empty here, while the push test puts a token in that
// place.
const service::Credentials kDemo{"demo", "demo", ""};

// Keeps only the records of the named element and drops the rest of the parsed XMLResult, so
// callers only ever see sizes, fields and order.
std::vector<XMLRecord> records(const std::string& answer, const char* mainElement) {
    return XMLParser().parseXML(answer, mainElement).values;
}

// What ffprobe makes of a file's first video stream: "video", or "" when it finds none.
std::string probe(const std::filesystem::path& file) {
    // The path is wrapped in single quotes for the shell, and stderr goes to /dev/null, so a probe
    // that finds no stream or fails leaves out empty.
    std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=codec_type -of csv=p=0 '" +
        file.string() + "' 2>/dev/null";
    std::string out;
    // If popen fails, nothing is read and the result is "".
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    // Keeps the first line, which drops ffprobe's trailing newline: "video\n" becomes "video".
    // With no output, find gives npos and substr returns the whole empty string.
    return out.substr(0, out.find('\n'));
}

// The path of a clip URL on the service.
std::string pathOf(const std::string& url) {
    return url.substr(url.find("/vid_ftp/"));
}

// Each test gets a fresh temporary directory and a service running on it. dir is declared first,
// so it is built before the service and destroyed after it.
class WebServiceTest : public ::testing::Test {
  protected:
    std::vector<XMLRecord> devices() {
        return records(service.ask(endpoints::listDevices(kDemo)), "device");
    }
    std::vector<XMLRecord> videos(const service::Credentials& who = kDemo) {
        return records(service.ask(endpoints::getVideos(who.userName, who.password)), "video");
    }
    // Falls back to an empty record when the answer lists no device, instead of calling front() on
    // an empty vector.
    XMLRecord locate(const std::string& id) {
        auto found = records(service.ask(endpoints::locateDevice(kDemo, id)), "device");
        return found.empty() ? XMLRecord{} : found.front();
    }

    TempDir dir;
    RunningService service{dir.path()};
};

using Request = std::function<std::string(const service::Credentials&)>;

// Each entry pairs a label for failure messages with a builder that takes only the credentials.
// This lets one loop send every account request as any user, here and in AnswersAreCompactAscii.
const std::vector<std::pair<const char*, Request>> kAccountRequests{
    {"verifyUsername",
     [](const auto& c) { return endpoints::verifyUsername(c.userName, c.password, "", kPhone); }},
    {"listDevices", [](const auto& c) { return endpoints::listDevices(c); }},
    {"listDevices settings", [](const auto& c) { return endpoints::listDevices(c, kPhone, 4); }},
    {"locateDevice", [](const auto& c) { return endpoints::locateDevice(c, "1001"); }},
    {"listAlerts", [](const auto& c) { return endpoints::listAlerts(c); }},
    {"getVideos", [](const auto& c) { return endpoints::getVideos(c.userName, c.password); }},
    {"request_streaming_video",
     [](const auto& c) { return endpoints::requestStreamingVideo(c, kPhone, 9); }},
    {"request_manual_video",
     [](const auto& c) { return endpoints::requestManualVideo(c, kPhone); }},
    {"removeAllVideos",
     [](const auto& c) { return endpoints::removeAllVideos(c.userName, c.password); }},
};

TEST_F(WebServiceTest, EveryRequestChecksTheCredentials) {
    for (const auto& [name, request] : kAccountRequests) {
        // Three wrong logins: the right name with the password in another letter case, an unknown
        // name, and empty fields.
        for (const service::Credentials& wrong :
             {service::Credentials{"demo", "Demo", ""}, service::Credentials{"nobody", "demo", ""},
              service::Credentials{"", "", ""}}) {
            std::string answer = service.ask(request(wrong));
            EXPECT_EQ(service::successAlreadyOrError(answer), Status::Error)
                << name << " " << wrong.userName << "/" << wrong.password << ": " << answer;
        }
        // The right login comes last for the same request, so a request that answers Error to
        // everyone fails here.
        std::string answer = service.ask(request(kDemo));
        EXPECT_EQ(service::successAlreadyOrError(answer), Status::Success)
            << name << ": " << answer;
    }
}

TEST_F(WebServiceTest, DeviceListCarriesEveryFieldTheAppReads) {
    auto list = devices();
    // The demo account holds three devices, and the field check reads only the first of them.
    ASSERT_EQ(list.size(), 3u);
    for (const char* field :
         {"id", "serial", "title", "mac", "lat", "lng", "age", "gps_age", "update_timestamp"})
        EXPECT_TRUE(list[0].count(field)) << field;
    EXPECT_FALSE(list[2].count("age")) << "the third device was never seen";

    // The settings screen's variant and the stream request list the same devices.
    auto serials = [](const std::vector<XMLRecord>& devices) {
        std::vector<std::string> out;
        for (const auto& device : devices)
            out.push_back(device["serial"]);
        return out;
    };
    // The lists are compared as ordered serials, so the same devices in another order would also
    // fail.
    EXPECT_EQ(serials(records(service.ask(endpoints::listDevices(kDemo, kPhone, 4)), "device")),
              serials(list));
    EXPECT_EQ(
        serials(records(service.ask(endpoints::requestStreamingVideo(kDemo, kPhone, 9)), "device")),
        serials(list));
}

TEST_F(WebServiceTest, ALocatedDeviceMovesWhileItReports) {
    XMLRecord before = locate("1001");
    // Only the service's manual clock moves. After 30 s the reporting unit must stand elsewhere,
    // and its age must be under 30, so it reported within that span.
    service.clock.advance(30);
    XMLRecord after = locate("1001");
    ASSERT_TRUE(before.count("lat") && after.count("lat"));
    EXPECT_NE(std::pair(before["lat"], before["lng"]), std::pair(after["lat"], after["lng"]));
    EXPECT_LT(std::stoi(after["age"]), 30);

    // Device 1002 keeps its latitude across the same 30 s.
    XMLRecord parked = locate("1002");
    service.clock.advance(30);
    EXPECT_EQ(locate("1002")["lat"], parked["lat"]);
}

TEST_F(WebServiceTest, LocatingAnotherAccountsDeviceIsAnError) {
    // Id 2001 is not among the demo account's devices. It must draw Error, not a success with an
    // empty list.
    std::string answer = service.ask(endpoints::locateDevice(kDemo, "2001"));
    EXPECT_EQ(service::successOrError(answer), Status::Error) << answer;
}

TEST_F(WebServiceTest, AlertsCarryEveryFieldTheAppReads) {
    auto alerts = records(service.ask(endpoints::listAlerts(kDemo)), "alert");
    ASSERT_GE(alerts.size(), 3u);
    std::set<std::string> types, levels;
    for (const auto& alert : alerts) {
        for (const char* field :
             {"age", "alert_types_id", "alert_types_title", "device_serial", "device_title", "id",
              "lat", "lng", "type", "update_timestamp", "level"})
            EXPECT_TRUE(alert.count(field)) << field;
        types.insert(alert["alert_types_id"]);
        levels.insert(alert["level"]);
    }
    // At least three distinct alert types and three distinct levels must appear among the listed
    // alerts.
    EXPECT_GE(types.size(), 3u);
    EXPECT_GE(levels.size(), 3u);
}

TEST_F(WebServiceTest, NewAlertsArePushedToTheTokensTheAccountSent) {
    auto registered = service.get("/push/register");
    ASSERT_TRUE(registered);
    // The token, then the poll secret, a line each.
    const std::string token = registered->body.substr(0, registered->body.find('\n'));
    // The secret starts just past the newline after the token and is cut at 64 characters. A
    // shorter remainder gives fewer characters, which the next line rejects.
    const std::string secret = registered->body.substr(token.size() + 1, 64);
    ASSERT_EQ(secret.size(), 64u) << registered->body;
    // The token rides in the credentials' third field; only the side effect of sending it matters,
    // and the answer is ignored.
    service.ask(endpoints::listAlerts({"demo", "demo", token}));
    std::size_t before = records(service.ask(endpoints::listAlerts(kDemo)), "alert").size();

    // One alert interval must add exactly one alert to the count taken just before.
    service.clock.advance(WorldTiming{}.alertInterval);
    auto alerts = records(service.ask(endpoints::listAlerts(kDemo)), "alert");
    ASSERT_EQ(alerts.size(), before + 1);

    // The secret goes in a header rather than the query, which is what lets the next lines require
    // that it never reaches the access log.
    auto payload =
        service.get("/push/poll?token=" + token + "&wait=5", {{"X-Push-Secret", secret}});
    ASSERT_TRUE(payload);
    ASSERT_EQ(payload->status, 200);
    EXPECT_EQ(service.accessLog().find(secret), std::string::npos) << "the secret is never logged";
    // The poll body is JSON with the text at aps.alert, and it must name the first listed alert's
    // device title and type title.
    std::string message = nlohmann::json::parse(payload->body)["aps"]["alert"];
    EXPECT_NE(message.find(alerts.front().at("device_title")), std::string::npos) << message;
    EXPECT_NE(message.find(alerts.front().at("alert_types_title")), std::string::npos) << message;
}

// An alert's time is UTC text; its unit's moment, listed with it, starts at that second.
TEST_F(WebServiceTest, ANewAlertsUtcTimeIsTheFirstSecondOfItsUnitsListedMoment) {
    service.clock.advance(WorldTiming{}.alertInterval);
    // After one interval, the first listed alert is taken as the new one.
    const XMLRecord alert = records(service.ask(endpoints::listAlerts(kDemo)), "alert").front();
    std::tm parts{};
    ASSERT_TRUE(strptime(alert["update_timestamp"].c_str(), "%Y-%m-%d %H:%M:%S", &parts))
        << alert["update_timestamp"];
    // strptime splits the text into fields, and timegm reads them as UTC. An interval of N seconds
    // must therefore give exactly 1'800'000'000 + N.
    const std::int64_t at = timegm(&parts);
    // The service's clock started at 1'800'000'000.
    EXPECT_EQ(at, 1'800'000'000 + static_cast<std::int64_t>(WorldTiming{}.alertInterval));
    // Keyed by camera, so two clips of one camera in the window would keep only the later one
    // seen.
    std::map<std::string, std::int64_t> moment;  // camera: seconds after the alert
    for (const auto& video : videos()) {
        const std::int64_t after = std::stoll(video["timestamp"]) - at;
        // A clip belongs to the alert's moment when its URL holds "/<serial>_" and its time is 0
        // to 3 s after the alert. Camera 1 must be at +0, 2 at +1, 3 at +2 and 4 at +3.
        if (video["url"].find("/" + alert["device_serial"] + "_") != std::string::npos &&
            after >= 0 && after < 4)
            moment[video["cam"]] = after;
    }
    EXPECT_EQ(moment,
              (std::map<std::string, std::int64_t>{{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}}));
}

TEST_F(WebServiceTest, CreatedAccountSignsInAtOnceAndNamesAreNotTakenTwice) {
    // The address holds a newline and the password holds '&' and '+'. Signing in with that
    // password below shows they came through the query intact.
    endpoints::Registration form{"Ana Lima",        "Portugal", "Lisboa",
                                 "Rua A 1\nApt 2",  "+351 900", "F",
                                 "ana@example.com", "s3cret&+", "1"};
    EXPECT_EQ(service::successOrError(service.ask(endpoints::createUsername(form))),
              Status::Success);
    for (const std::string& user : {form.name, form.email}) {
        std::string answer =
            service.ask(endpoints::verifyUsername(user, form.password, "", kPhone));
        EXPECT_EQ(service::successOrError(answer), Status::Success) << user;
    }
    EXPECT_TRUE(devices().size() == 3u) << "the demo account is untouched";

    struct Duplicate {
        std::string name, email, reason;
    };
    for (const auto& [name, email, reason] : {Duplicate{"ana lima", "other@example.com", "name"},
                                              Duplicate{"Other", "ANA@example.com", "e-mail"},
                                              Duplicate{"demo", "x@example.com", "name"}}) {
        endpoints::Registration again = form;
        again.name = name;
        again.email = email;
        std::string answer = service.ask(endpoints::createUsername(again));
        EXPECT_EQ(service::successOrError(answer), Status::Error) << answer;
        EXPECT_NE(answer.find(reason), std::string::npos) << answer;
    }
}

TEST(WebServiceRestartTest, CreatedAccountsSurviveARestart) {
    TempDir dir;
    endpoints::Registration form{"Rui", "PT", "Porto", "Rua B", "1", "M", "rui@example.com",
                                 "pw",  "0"};
    {
        // The first service lives in its own block, so it stops before the second starts on the
        // same directory.
        RunningService first(dir.path());
        ASSERT_EQ(service::successOrError(first.ask(endpoints::createUsername(form))),
                  Status::Success);
    }
    RunningService second(dir.path());
    EXPECT_EQ(
        service::successOrError(second.ask(endpoints::verifyUsername("Rui", "pw", "", kPhone))),
        Status::Success);
    // Creating the same account again fails, so the name was read back from disk and not just
    // accepted.
    EXPECT_EQ(service::successOrError(second.ask(endpoints::createUsername(form))), Status::Error);
}

// Clip names hold the times of their run: a start clears what an earlier run left.
TEST(WebServiceRestartTest, AStartRemovesTheClipsOfAnEarlierRun) {
    TempDir dir;
    // Named in the service's own clip pattern (unit_cam_time.mp4) but with an earlier time.
    const std::filesystem::path earlier = dir.path() / "vid_ftp/WDL7730021A_1_1700000000.mp4";
    std::filesystem::create_directories(earlier.parent_path());
    std::ofstream(earlier) << "an earlier run's clip";
    RunningService service(dir.path());
    EXPECT_FALSE(std::filesystem::exists(earlier));
    // The removal must not take this run's clips with it, so one is still served.
    auto clip = service.get(service.firstClipPath());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->status, 200);
}

TEST(WebServiceAccessLogTest, HoldsTheQueryAsSentWithThePasswordMaskedUnlessAskedToShowIt) {
    // The password holds '&', a space and '+', so the log shows whether the query was kept exactly
    // as sent.
    const std::string request = endpoints::verifyUsername("demo", "p&ss word+1", "", kPhone);
    // The same request with an empty password yields "&password=&". The masked case splices
    // "*****" there and keeps everything from "&token=" on.
    const std::string masked = endpoints::verifyUsername("demo", "", "", kPhone);
    ASSERT_NE(masked.find("&password=&"), std::string::npos);
    const struct {
        AccessLog::Passwords passwords;
        std::string logged;
    } cases[] = {
        {AccessLog::Passwords::Shown, request},
        {AccessLog::Passwords::Masked, masked.substr(0, masked.find("&password=")) +
                                           "&password=*****" +
                                           masked.substr(masked.find("&token="))},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The fourth argument picks Shown or Masked; the other arguments are passed as given.
        RunningService service(dir.path(), "", 5, c.passwords);
        service.ask(request);
        const std::string log = service.accessLog();
        // Each request is logged as "GET /", then the query, then a newline.
        EXPECT_NE(log.find("GET /" + c.logged + "\n"), std::string::npos) << log;
    }
}

TEST_F(WebServiceTest, ListedClipsArePlayableVideoOnThisService) {
    auto list = videos();
    ASSERT_GE(list.size(), 10u);
    std::string folder = "http://127.0.0.1:" + std::to_string(service.ports.http) + "/vid_ftp/";
    for (const auto& video : list) {
        const std::string url = video["url"];
        // rfind(folder, 0) == 0 is a prefix test: every URL must point into this service's own
        // HTTP clip folder.
        ASSERT_EQ(url.rfind(folder, 0), 0u) << url;
        // Each name ends "_<cam>_<timestamp>.mp4", matching the listed fields. For example, cam 2
        // at 1800000001 gives "_2_1800000001.mp4".
        std::string expected = "_" + video["cam"] + "_" + video["timestamp"] + ".mp4";
        EXPECT_EQ(url.substr(url.size() - expected.size()), expected);
        EXPECT_FALSE(video.at("name").empty());
    }
    for (const std::string& path :
         {pathOf(list.front()["url"]), std::string("/vid_ftp/sdcards/nosignal_ph.mp4")}) {
        auto clip = service.get(path);
        ASSERT_TRUE(clip) << path;
        ASSERT_EQ(clip->status, 200) << path;
        std::filesystem::path file = dir.path() / "downloaded.mp4";
        std::ofstream(file, std::ios::binary) << clip->body;
        EXPECT_EQ(probe(file), "video") << path;
    }
}

TEST_F(WebServiceTest, ClipsAnswerByteRanges) {
    std::string path = service.firstClipPath();
    auto whole = service.get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    ASSERT_GT(whole->body.size(), 100u);
    httplib::Client client("127.0.0.1", service.ports.http);
    // A plain httplib client sends the Range header. "bytes=10-59" is inclusive at both ends, so
    // it asks for 50 bytes from offset 10, which is substr(10, 50).
    auto part = client.Get(path, {{"Range", "bytes=10-59"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, whole->body.substr(10, 50));
    // Announced on every answer, so a client knows it may resume a cut download.
    for (const httplib::Response* answer : {&whole.value(), &part.value()})
        EXPECT_EQ(answer->get_header_value("Accept-Ranges"), "bytes") << answer->status;
}

// A resume names the version it has (If-Range): a range of that version, else the whole
// file, as a real server does.
TEST_F(WebServiceTest, ClipsCarryValidatorsAndHonourIfRange) {
    const std::string path = service.firstClipPath();
    auto whole = service.get(path);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200);
    const std::string etag = whole->get_header_value("ETag");
    const std::string date = whole->get_header_value("Last-Modified");
    // The ETag must be a quoted, non-empty string. Last-Modified must take the HTTP date form, for
    // example "Thu, 01 Jan 2015 00:00:00 GMT".
    EXPECT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;
    EXPECT_TRUE(std::regex_match(date, std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} )"
                                                  R"(\d\d:\d\d:\d\d GMT)")))
        << date;
    auto again = service.get(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_header_value("ETag"), etag) << "the same bytes, the same tag";
    auto other = service.get("/vid_ftp/sdcards/nosignal_ph.mp4");
    ASSERT_TRUE(other);
    // A different file gets a different tag.
    EXPECT_NE(other->get_header_value("ETag"), etag);

    // Either current validator, the tag or the date, keeps the range: a 206 answer with bytes 10
    // to 59.
    for (const std::string& validator : {etag, date}) {
        SCOPED_TRACE(validator);
        auto part = service.get(path, {{"Range", "bytes=10-59"}, {"If-Range", validator}});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_EQ(part->body, whole->body.substr(10, 50));
    }
    // A validator that does not match makes the service ignore Range. It sends the whole file with
    // 200 and no Content-Range, still under the current tag.
    for (const std::string& stale :
         {std::string("\"0000000000000000-1\""), std::string("Thu, 01 Jan 2015 00:00:00 GMT")}) {
        SCOPED_TRACE(stale);
        auto all = service.get(path, {{"Range", "bytes=10-59"}, {"If-Range", stale}});
        ASSERT_TRUE(all);
        EXPECT_EQ(all->status, 200);
        EXPECT_EQ(all->body, whole->body);
        EXPECT_FALSE(all->has_header("Content-Range"));
        EXPECT_EQ(all->get_header_value("ETag"), etag);
    }
}

TEST_F(WebServiceTest, ClipNamesCannotLeaveTheClipFolder) {
    // Each path spells ".." with percent-encoding, alone, with an encoded slash, or twice under a
    // subfolder. None of them may be answered with 200.
    for (const char* path : {"/vid_ftp/%2E%2E/access.log", "/vid_ftp/..%2Faccess.log",
                             "/vid_ftp/sdcards/%2E%2E/%2E%2E/access.log"}) {
        auto answer = service.get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_NE(answer->status, 200) << path;
    }
}

TEST_F(WebServiceTest, ManualVideoIsPendingThenANewMomentAppears) {
    auto before = videos();
    auto request = endpoints::requestManualVideo(kDemo, kPhone);
    EXPECT_EQ(service::successAlreadyOrError(service.ask(request)), Status::Success);
    // A second request before the clips land answers Already, and the list stays the same size.
    EXPECT_EQ(service::successAlreadyOrError(service.ask(request)), Status::Already);
    EXPECT_EQ(videos().size(), before.size());

    service.clock.advance(5);
    auto after = videos();
    // Five seconds later the new moment's four clips lead the list, one per camera. Each one is
    // fetched to show its file exists.
    ASSERT_EQ(after.size(), before.size() + 4);
    std::set<std::string> cams;
    for (int i = 0; i < 4; ++i) {
        cams.insert(after[i]["cam"]);
        auto clip = service.get(pathOf(after[i]["url"]));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->status, 200);
    }
    EXPECT_EQ(cams, (std::set<std::string>{"1", "2", "3", "4"}));
    // Once the moment is in, the same request is accepted again.
    EXPECT_EQ(service::successAlreadyOrError(service.ask(request)), Status::Success)
        << "a new request once the moment is in";
}

TEST_F(WebServiceTest, RemoveAllVideosEmptiesOnlyThatAccountsList) {
    EXPECT_EQ(service::successOrError(service.ask(endpoints::removeAllVideos("demo", "demo"))),
              Status::Success);
    EXPECT_TRUE(videos().empty());
    // The solo account's clips are still listed.
    EXPECT_FALSE(videos({"solo", "solo", ""}).empty());
}

TEST_F(WebServiceTest, AnswersAreCompactAscii) {
    for (const auto& [name, request] : kAccountRequests) {
        std::string answer = service.ask(request(kDemo));
        for (char c : answer)
            ASSERT_TRUE(c >= 0x20 && c < 0x7F) << name << ": " << answer;
        // No whitespace between a closing and an opening tag.
        EXPECT_FALSE(std::regex_search(answer, std::regex(">\\s+<"))) << name << ": " << answer;
    }
}

TEST_F(WebServiceTest, DirectionsAnswerAnEncodedRoute) {
    auto route = service.get("/maps?output=dragdir&saddr=48.137,11.575&daddr=48.2,11.6");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->status, 200);
    EXPECT_NE(route->body.find("points:\""), std::string::npos) << route->body;
    // A start that is not "lat,lng" must draw 400 rather than a route.
    auto wrong = service.get("/maps?output=dragdir&saddr=north&daddr=48.2,11.6");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
}

}  // namespace
}  // namespace demo
