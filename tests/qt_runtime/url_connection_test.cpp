// Connections over QNetworkAccessManager against a loopback server: the order of the
// events, answers with error statuses, failures, and a delegate that destroys or cancels
// its connection from inside an event.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/network_errors.h"
#include "platform/qt/qt_network.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::URLConnection;
using qt_testing::LoopbackHttpServer;
using Behaviour = LoopbackHttpServer::Behaviour;

// Records the events as text; pieces of data that follow each other are joined.
class Recorder : public platform::URLConnectionDelegate {
  public:
    std::vector<std::string> events;
    bool ended = false;
    // Starts at -2 so a test can tell a length that a response set from the initial value.
    long long expectedLength = -2;
    std::string responseURL;
    platform::URLError error;
    // Called after recording an event, with its name.
    std::function<void(const std::string&)> after;

    void connectionDidReceiveResponse(URLConnection&, const platform::URLResponse& r) override {
        expectedLength = r.expectedContentLength;
        responseURL = r.url;
        record("response " + std::to_string(r.statusCode), "response");
    }
    void connectionDidReceiveData(URLConnection&, std::string_view data) override {
        // `rfind(..., 0) == 0` is a prefix test. Pieces that arrive one after another join into
        // one "data" event, so the 300'000-byte body compares as a single entry however it was
        // split.
        if (!events.empty() && events.back().rfind("data ", 0) == 0) {
            events.back() += data;
        } else {
            events.push_back("data " + std::string(data));
        }
        if (after)
            after("data");
    }
    void connectionDidFailWithError(URLConnection&, const platform::URLError& e) override {
        // `ended` is set before `record` runs, so the `after` callback and `runToEnd` both see the
        // connection as over.
        ended = true;
        error = e;
        record("failure " + std::to_string(e.code), "failure");
    }
    void connectionDidFinishLoading(URLConnection&) override {
        ended = true;
        record("finish", "finish");
    }

  private:
    // The event is stored before `after` runs, so a callback that destroys or cancels the
    // connection still leaves this event in the list.
    void record(std::string event, const std::string& name) {
        events.push_back(std::move(event));
        if (after)
            after(name);
    }
};

class QtConnectionTest : public ::testing::Test {
  protected:
    // The caller holds the returned connection; every test keeps it in `connection` until the
    // events have come. Events go to the fixture's `recorder`.
    std::unique_ptr<URLConnection> start(const std::string& url, double timeout = 60) {
        return network.start({url, timeout}, recorder);
    }
    void runToEnd() {
        // Either a failure or a finish ends the wait.
        ASSERT_TRUE(qt_testing::runUntil([&] { return recorder.ended; }));
    }

    LoopbackHttpServer server;
    platform::qt::QtNetwork network;
    Recorder recorder;
};

TEST_F(QtConnectionTest, DeliversResponseThenBodyThenOneEnd) {
    const QByteArray large(300'000, 'x');
    server.route("/ok", {.body = "<status>success</status>"});
    server.route("/missing", {.status = 404, .body = "<status>error</status>"});
    server.route("/large", {.body = large});
    server.route("/moved", {.behaviour = Behaviour::Redirect, .location = "/ok"});
    server.route("/closed", {.behaviour = Behaviour::CloseWithoutAnswer});
    struct Case {
        std::string path;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"/ok", {"response 200", "data <status>success</status>", "finish"}},
        // An error status is an answer like any other: its body counts.
        {"/missing", {"response 404", "data <status>error</status>", "finish"}},
        {"/large", {"response 200", "data " + large.toStdString(), "finish"}},
        {"/moved", {"response 200", "data <status>success</status>", "finish"}},
        {"/closed", {"failure -1005"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Assigning a new `Recorder` clears `events` and `ended` from the previous case, and
        // leaves `after` empty.
        recorder = Recorder{};
        auto connection = start(server.url(c.path));
        runToEnd();
        EXPECT_EQ(recorder.events, c.events);
    }
}

TEST_F(QtConnectionTest, ResponseTellsFinalURLAndLength) {
    server.route("/target", {.body = "12345"});
    server.route("/moved", {.behaviour = Behaviour::Redirect, .location = "/target"});
    auto connection = start(server.url("/moved"));
    runToEnd();
    // After the redirect, the response carries the target's URL. The length is 5, the size of the
    // body "12345".
    EXPECT_EQ(recorder.responseURL, server.url("/target"));
    EXPECT_EQ(recorder.expectedLength, 5);
}

TEST_F(QtConnectionTest, FailsWhenNothingListens) {
    const qt_testing::RefusingPort refusing;
    auto connection = start(refusing.url("/"));
    runToEnd();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failure -1004"});
}

TEST_F(QtConnectionTest, AFailureNeverShowsThePassword) {
    const qt_testing::RefusingPort refusing;
    const std::string base = refusing.url("/verifyUsername.php?username=demo&password=");
    auto connection = start(base + "s3cret&token=");
    runToEnd();
    ASSERT_EQ(recorder.events, std::vector<std::string>{"failure -1004"});
    // Only the password's value is masked, replaced by five asterisks; the text before it and
    // "&token=" stay as they were.
    EXPECT_EQ(recorder.error.failingURL, base + "*****&token=");
    EXPECT_EQ(recorder.error.localizedDescription.find("s3cret"), std::string::npos);

    // Qt's own texts may quote the URL.
    const auto quoted =
        platform::qt::urlErrorFor(QNetworkReply::UnknownNetworkError,
                                  "Error transferring " + QString::fromStdString(base) + "s3cret");
    // Messages from Qt are masked too, not only the URL the connection knows.
    EXPECT_EQ(quoted.localizedDescription.find("s3cret"), std::string::npos);
}

TEST_F(QtConnectionTest, TimesOutWhenTheServerStaysSilent) {
    server.route("/silent", {.behaviour = Behaviour::Silent});
    // A 0.3 second limit against a server that never answers.
    auto connection = start(server.url("/silent"), 0.3);
    runToEnd();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failure -1001"});
}

// Certificates are checked: a server nobody vouches for is refused.
TEST_F(QtConnectionTest, HttpsRefusesAnUntrustedCertificate) {
    // The server presents a self-signed certificate, which no trusted authority vouches for, so
    // the connection fails instead of answering.
    LoopbackHttpServer tls(LoopbackHttpServer::Transport::SelfSignedTls);
    tls.route("/ok", {.body = "body"});
    auto connection = start(tls.url("/ok"));
    runToEnd();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failure -1200"});
}

// An answer over TLS never leads to a request in the clear; other redirects are followed.
TEST_F(QtConnectionTest, RedirectsNeverGoToALessSafeScheme) {
    qt_testing::RedirectServers servers;
    for (const auto& c : servers.cases()) {
        SCOPED_TRACE(c.name);
        // Each case has its own recorder, so events from one case never mix into another.
        Recorder events;
        auto connection = network.start({c.url, 60}, events);
        ASSERT_TRUE(qt_testing::runUntil([&] { return events.ended; }));
        if (c.body) {
            EXPECT_EQ(events.events,
                      (std::vector<std::string>{"response 200", "data " + c.body->toStdString(),
                                                "finish"}));
        } else {
            ASSERT_EQ(events.events.size(), 1u);
            // On a refused redirect, one event comes, and it is a failure; its code is not
            // checked.
            EXPECT_EQ(events.events[0].rfind("failure ", 0), 0u) << events.events[0];
        }
    }
    // Exactly one request reaches the server in the clear: the one from the redirect that starts
    // out plain.
    EXPECT_EQ(servers.plainTargetRequests(), 1u) << "only the plain redirect's";
}

TEST_F(QtConnectionTest, CancelledConnectionSendsNoMoreEvents) {
    server.route("/ok", {.body = "body"});
    auto connection = start(server.url("/ok"));
    // The cancel comes before the event loop has run at all. The 0.3 seconds that follow give any
    // event time to arrive, and none must.
    connection->cancel();
    qt_testing::runFor(0.3);
    EXPECT_TRUE(recorder.events.empty());
}

// The delegate destroys (or cancels) the connection inside each kind of event; nothing
// may touch it afterwards (AddressSanitizer watches) and no event follows.
TEST_F(QtConnectionTest, DelegateMayEndTheConnectionInsideAnyEvent) {
    server.route("/ok", {.body = "body"});
    server.route("/closed", {.behaviour = Behaviour::CloseWithoutAnswer});
    struct Case {
        std::string path;
        std::string event;
        bool destroy;  // else cancel
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"/ok", "response", true, {"response 200"}},
        {"/ok", "data", true, {"response 200", "data body"}},
        {"/ok", "finish", true, {"response 200", "data body", "finish"}},
        {"/closed", "failure", true, {"failure -1005"}},
        {"/ok", "response", false, {"response 200"}},
        {"/ok", "data", false, {"response 200", "data body"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.event + (c.destroy ? " destroy" : " cancel"));
        recorder = Recorder{};
        std::unique_ptr<URLConnection> connection = start(server.url(c.path));
        bool ended = false;
        // The callback captures `connection` by reference. Resetting it destroys the connection
        // inside the event that is being delivered, and `cancel` stops it in place.
        recorder.after = [&](const std::string& event) {
            if (event != c.event)
                return;
            ended = true;
            if (c.destroy) {
                connection.reset();
            } else {
                connection->cancel();
            }
        };
        ASSERT_TRUE(qt_testing::runUntil([&] { return ended; }));
        // This extra time lets any later event show up. The expected list ends with the chosen
        // event, so anything after it fails the test.
        qt_testing::runFor(0.2);
        EXPECT_EQ(recorder.events, c.events);
    }
}

}  // namespace
