// The HTTP fault modes as a client meets them: wrong answers, slow ones, reset
// connections, clip downloads that fail, end short, come slowly or change between a cut and
// its resume.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include "service/answer_text.h"
#include "service/endpoints.h"
#include "service/status_words.h"
#include "tests/demo_service/picture_checks.h"
#include "tests/demo_service/running_service.h"

namespace demo {
namespace {

namespace endpoints = service::endpoints;
using service::Status;
using testing::RunningService;
using testing::TempDir;

// The same demo account signs in through kSignIn and is handed to each endpoint builder below, so
// every request made under a fault names one account.
const service::Credentials kDemo{"demo", "demo", ""};
// The endpoint builders give paths without a leading slash. ask takes them as they are, while get
// and rawGet are handed "/" + kSignIn.
const std::string kSignIn = endpoints::verifyUsername("demo", "demo", "", "PHONE");
// A map tile over the middle of the street grid.
const std::string kTile = "/tiles/14/8718/5685.png";

// What a raw request leaves behind: every byte received before the connection ended, and whether
// that end was a reset rather than an orderly close.
struct Exchange {
    std::string bytes;  // all that came back
    // True only when the last recv failed with ECONNRESET. An orderly close (recv returning 0) or
    // a connection that never connected leaves it false.
    bool reset = false;
};

// Sends `path` as a bare GET and reads until the service closes the connection.
Exchange rawGet(int port, const std::string& path) {
    // Going below the HTTP client lets the tests see a short body or a reset as raw bytes, where a
    // client library would report only a failed request.
    Exchange exchange;
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If connect fails, the exchange comes back with no bytes and reset false, so callers
    // expecting an answer fail on their own checks.
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Connection: close makes the service end the connection after one answer, which is what
        // lets the read loop stop when recv returns 0. The Host header is there because HTTP/1.1
        // requires one.
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL keeps a send onto a connection the service has already reset from raising
        // SIGPIPE and ending the test process.
        send(sock, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t got;
        // Reads until recv returns 0 (orderly close) or -1 (error). Head and body land together in
        // bytes, unparsed.
        while ((got = recv(sock, buffer, sizeof buffer, 0)) > 0)
            exchange.bytes.append(buffer, static_cast<std::size_t>(got));
        // errno is read straight after the failing recv, before close can change it.
        exchange.reset = got < 0 && errno == ECONNRESET;
    }
    close(sock);
    return exchange;
}

// Pairs a fault name given to RunningService with the check that every answer under that fault
// must pass.
struct AnswerFault {
    const char* fault;
    std::function<void(const std::string& body)> check;
};

// Each fault spoils answers in its own way: an error status, a non-empty body with no status in
// it, or bytes that are not valid UTF-8 and so decode to an empty string.
const AnswerFault kAnswerFaults[] = {
    {"http-error",
     [](const std::string& body) {
         EXPECT_EQ(service::successAlreadyOrError(body), Status::Error) << body;
     }},
    {"http-no-status",
     [](const std::string& body) {
         EXPECT_FALSE(body.empty());
         EXPECT_EQ(service::successAlreadyOrError(body), Status::None) << body;
     }},
    {"http-not-utf8",
     [](const std::string& body) {
         EXPECT_FALSE(service::isValidUTF8(body)) << body;
         EXPECT_EQ(service::decodeAnswer(body), "");
     }},
};

TEST(HttpFaultsTest, AnswerFaultsSpoilEveryAnswer) {
    // Each fault gets a fresh directory and service, so nothing from one fault's run reaches the
    // next.
    for (const auto& [fault, check] : kAnswerFaults) {
        SCOPED_TRACE(fault);
        TempDir dir;
        RunningService service(dir.path(), fault);
        // Three unlike endpoints (sign-in, device list, manual video) show that the fault reaches
        // answers across the board, not just one handler.
        check(service.ask(kSignIn));
        check(service.ask(endpoints::listDevices(kDemo)));
        check(service.ask(endpoints::requestManualVideo(kDemo, "PHONE")));
    }
}

TEST(HttpFaultsTest, AnswerFaultsLeaveMapTilesAlone) {
    for (const auto& [fault, check] : kAnswerFaults) {
        SCOPED_TRACE(fault);
        TempDir dir;
        RunningService service(dir.path(), fault);
        // Tiles are fetched with get, not ask. Under every answer fault they must still be a
        // 256-pixel-wide PNG with status 200.
        auto tile = service.get(kTile);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->status, 200);
        const auto picture = testing::decodePng(tile->body);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 256);
    }
}

TEST(HttpFaultsTest, SlowAnswersComeOnlyAfterThePause) {
    TempDir dir;
    RunningService service(dir.path(), "http-slow", 1.0);
    httplib::Client impatient("127.0.0.1", service.ports.http);
    // The impatient client gives up after 0 s plus 200000 µs and must get nothing. The get below
    // uses its own client, waits until the answer arrives and finds that sign-in succeeded.
    impatient.set_read_timeout(0, 200'000);
    auto early = impatient.Get("/" + kSignIn);
    EXPECT_FALSE(early);

    // The abandoned first attempt must not spoil a later one.
    auto answer = service.get("/" + kSignIn);
    ASSERT_TRUE(answer);
    EXPECT_EQ(service::successOrError(answer->body), Status::Success);
}

TEST(HttpFaultsTest, ResetConnectionsAnswerNothingButAreLogged) {
    TempDir dir;
    // Passwords::Shown keeps the sign-in path unmasked in the log, so the log line can be matched
    // against kSignIn exactly.
    RunningService service(dir.path(), "http-reset", 5, AccessLog::Passwords::Shown);
    Exchange exchange = rawGet(service.ports.http, "/" + kSignIn);
    EXPECT_TRUE(exchange.reset);
    // A reset before any answer leaves no bytes, not even a status line.
    EXPECT_EQ(exchange.bytes, "");
    // The request is logged even though it was never answered. The newline after the path shows
    // the logged line ends there.
    EXPECT_NE(service.accessLog().find("GET /" + kSignIn + "\n"), std::string::npos)
        << service.accessLog();

    // Tiles are reset too, unlike under the answer faults, where they came through untouched.
    Exchange tile = rawGet(service.ports.http, kTile);
    EXPECT_TRUE(tile.reset);
    EXPECT_EQ(tile.bytes, "");
}

TEST(HttpFaultsTest, Clip500AnswersClipsWithAServerError) {
    TempDir dir;
    RunningService service(dir.path(), "clip-500");
    const std::string clipPath = service.firstClipPath();
    auto clip = service.get(clipPath);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->status, 500);
    // The clip fault must not reach the answer endpoints: sign-in still succeeds.
    EXPECT_EQ(service::successOrError(service.ask(kSignIn)), Status::Success)
        << "answers stay right";
}

// The faults break the recorded clips only: the no-signal clip, played in their place, comes
// whole.
TEST(HttpFaultsTest, ClipFaultsServeTheNoSignalClipWhole) {
    // Each clip fault runs on a fresh service, and only the no-signal clip is checked.
    for (const char* fault : {"clip-500", "clip-cut", "clip-silent"}) {
        SCOPED_TRACE(fault);
        TempDir dir;
        RunningService service(dir.path(), fault);
        // Read raw, so a short body would show as fewer bytes after the head than Content-Length
        // announces.
        Exchange exchange = rawGet(service.ports.http, "/vid_ftp/sdcards/nosignal_ph.mp4");
        // headEnd is where the blank line starts. The body begins 4 bytes later, after \r\n\r\n.
        auto headEnd = exchange.bytes.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << exchange.bytes;
        // rfind from position 0 can only match at the start, so this checks that the status line
        // begins with HTTP/1.1 200.
        EXPECT_EQ(exchange.bytes.rfind("HTTP/1.1 200", 0), 0u) << exchange.bytes.substr(0, headEnd);
        // The header must lie inside the head, not in body bytes. A missing header gives npos,
        // which also fails ASSERT_LT.
        auto lengthAt = exchange.bytes.find("Content-Length: ");
        ASSERT_LT(lengthAt, headEnd);
        // lengthAt + 16 skips "Content-Length: ", and stoul stops at the \r. Example: a 100-byte
        // head (headEnd 96) in 1100 bytes in all leaves 1100 - 96 - 4 = 1000 body bytes, which
        // must equal the announced value.
        EXPECT_EQ(std::stoul(exchange.bytes.substr(lengthAt + 16)),
                  exchange.bytes.size() - headEnd - 4);
    }
}

TEST(HttpFaultsTest, ClipCutEndsShortOfTheAnnouncedLength) {
    TempDir dir;
    RunningService service(dir.path(), "clip-cut");
    const std::string clipPath = service.firstClipPath();
    Exchange exchange = rawGet(service.ports.http, clipPath);
    auto headEnd = exchange.bytes.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << exchange.bytes;
    auto lengthAt = exchange.bytes.find("Content-Length: ");
    ASSERT_LT(lengthAt, headEnd);
    std::size_t announced = std::stoul(exchange.bytes.substr(lengthAt + 16));
    // announced comes from the header and sent from what actually arrived. clip-cut must send
    // something, but less than it promised.
    std::size_t sent = exchange.bytes.size() - headEnd - 4;
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, announced);
    // Accept-Ranges: bytes in the head tells the client it may resume with a Range request from
    // where the cut left off.
    EXPECT_LT(exchange.bytes.find("Accept-Ranges: bytes\r\n"), headEnd) << "it may be resumed";
}

// Version A cut half way first, then the no-signal clip (version B) for every later request:
// a resume naming A gets B whole; one naming B, or none, gets B's bytes.
TEST(HttpFaultsTest, ClipChangesBetweenACutAnswerAndItsResume) {
    TempDir dir;
    RunningService service(dir.path(), "clip-changes");
    const std::string clipPath = service.firstClipPath();
    // clipPath without its first 8 characters, placed under vid_ftp in the data directory, names
    // the file served as version A.
    const std::string a = testing::fileText(dir.path() / ("vid_ftp" + clipPath.substr(8)));
    const std::string b = testing::fileText(dir.path() / "vid_ftp/sdcards/nosignal_ph.mp4");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The two versions must differ, or a resume that mixed them could not be told from a right
    // one.
    ASSERT_NE(a, b);

    Exchange first = rawGet(service.ports.http, clipPath);
    const auto headEnd = first.bytes.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << first.bytes;
    // head keeps the last header's \r\n, so every header line, Content-Length included, can be
    // matched together with its line end.
    const std::string head = first.bytes.substr(0, headEnd + 2);
    // The cut answer still announces A's full length.
    EXPECT_NE(head.find("Content-Length: " + std::to_string(a.size()) + "\r\n"), std::string::npos)
        << head;
    const std::string sent = first.bytes.substr(headEnd + 4);
    EXPECT_GT(sent.size(), 0u);
    EXPECT_LT(sent.size(), a.size());
    // What did arrive is an exact prefix of A.
    EXPECT_EQ(sent, a.substr(0, sent.size()));
    const auto etagAt = head.find("ETag: ");
    ASSERT_NE(etagAt, std::string::npos) << head;
    // Takes the ETag value from after "ETag: " (6 characters) up to its line end, quotes included,
    // so it can be sent back unchanged in If-Range.
    const std::string etagA = head.substr(etagAt + 6, head.find("\r\n", etagAt) - etagAt - 6);

    const std::string offset = std::to_string(sent.size());
    // Resumes from the first byte not received, on condition that the clip is still A. Because it
    // has changed, the range must be ignored and B sent whole with 200, not B's tail as a 206 that
    // a client would join onto A's head.
    auto resumed = service.get(clipPath, {{"Range", "bytes=" + offset + "-"}, {"If-Range", etagA}});
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->status, 200);
    EXPECT_TRUE(resumed->body == b) << "version B whole";
    const std::string etagB = resumed->get_header_value("ETag");
    EXPECT_NE(etagB, etagA);
    EXPECT_FALSE(etagB.empty());

    // With B's own ETag the condition holds and the range is honoured. bytes=10-59 is inclusive,
    // so 50 bytes starting at offset 10.
    auto rangeOfB = service.get(clipPath, {{"Range", "bytes=10-59"}, {"If-Range", etagB}});
    ASSERT_TRUE(rangeOfB);
    EXPECT_EQ(rangeOfB->status, 206);
    EXPECT_EQ(rangeOfB->body, b.substr(10, 50));
    // Without If-Range, the range applies to whatever is served now, which is B.
    auto blind = service.get(clipPath, {{"Range", "bytes=10-59"}});
    ASSERT_TRUE(blind);
    EXPECT_EQ(blind->status, 206);
    EXPECT_EQ(blind->body, b.substr(10, 50)) << "a resume without If-Range would mix them";

    // The no-signal file is also served whole under its own path, not only in place of the clip.
    auto noSignal = service.get("/vid_ftp/sdcards/nosignal_ph.mp4");
    ASSERT_TRUE(noSignal);
    EXPECT_EQ(noSignal->status, 200);
    EXPECT_TRUE(noSignal->body == b) << "itself served whole";
}

// The first clip asked for fails its first three requests; the others never fail.
TEST(HttpFaultsTest, Clip500OnceFailsOnlyTheFirstClipsFirstThreeRequests) {
    TempDir dir;
    RunningService service(dir.path(), "clip-500-once");
    const std::string clipPath = service.firstClipPath();
    const std::string other = "/vid_ftp/sdcards/nosignal_ph.mp4";
    // The other clip answers 200 between the three failures, showing that the failures belong to
    // the first clip alone.
    for (int ask = 1; ask <= 3; ++ask) {
        SCOPED_TRACE(ask);
        auto clip = service.get(clipPath);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->status, 500);
        auto fine = service.get(other);
        ASSERT_TRUE(fine);
        EXPECT_EQ(fine->status, 200);
    }
    // From the fourth request on, the clip comes whole and matches its file.
    for (int ask = 4; ask <= 5; ++ask) {
        SCOPED_TRACE(ask);
        auto clip = service.get(clipPath);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->status, 200);
        EXPECT_TRUE(clip->body == testing::fileText(dir.path() / ("vid_ftp" + clipPath.substr(8))));
    }
}

// A clip over a poor link: whole, but in pieces, 0.4 s apart; the no-signal clip at once.
TEST(HttpFaultsTest, ClipSlowSendsAClipWholeInPiecesWithPauses) {
    TempDir dir;
    RunningService service(dir.path(), "clip-slow");
    const std::string clipPath = service.firstClipPath();
    // steady_clock is monotonic, so the measured time is not disturbed by wall-clock changes.
    const auto started = std::chrono::steady_clock::now();
    auto clip = service.get(clipPath);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->status, 200);
    // The pieces must join into exactly the clip file, with no bytes dropped or repeated.
    EXPECT_TRUE(clip->body == testing::fileText(dir.path() / ("vid_ftp" + clipPath.substr(8))));
    // Nine pauses at least between its ten pieces.
    EXPECT_GE(took, std::chrono::milliseconds(3600));
}

TEST(HttpFaultsTest, StreamRefusedLeavesTheStreamPortUnlistened) {
    TempDir dir;
    RunningService service(dir.path(), "stream-refused");
    // Only the stream port stays at 0. The snapshot port is still set and sign-in still succeeds.
    EXPECT_EQ(service.ports.stream, 0);
    EXPECT_NE(service.ports.snapshot, 0);
    EXPECT_EQ(service::successOrError(service.ask(kSignIn)), Status::Success);
}

}  // namespace
}  // namespace demo
