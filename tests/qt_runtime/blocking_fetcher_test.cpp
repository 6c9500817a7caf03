// The Qt blocking fetch from workers against a loopback server: an answer with its headers,
// error statuses and failures, redirects, the time limit, a cancel mid-fetch, and several
// fetches at once from different workers.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/qt/qt_blocking_fetcher.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/thread_pool_workers.h"
#include "platform/scope.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::FetchRequest;
using platform::FetchResult;
using platform::WorkerContext;
using qt_testing::LoopbackHttpServer;
using Behaviour = LoopbackHttpServer::Behaviour;

// Used as the time limit for fetches that only a cancel is meant to end.
constexpr double kHour = 3600;  // a time limit no test reaches

// Fixture that builds a run loop, a worker pool and the blocking fetcher, and installs them as the
// global platform environment for the test's lifetime. The pool is built from loop, so loop must
// stay declared before workers.
class QtBlockingFetcherTest : public ::testing::Test {
  protected:
    // Installing the environment is what lets platform::installedFetcher on a worker thread find
    // this fixture's fetcher.
    QtBlockingFetcherTest() {
        environment.runLoop = &loop;
        environment.workers = workers.get();
        environment.fetcher = &fetcher;
        platform::setEnvironment(&environment);
    }
    // Teardown runs in a fixed order. First the scope that started the workers is dropped, then
    // the pool, and only after both is the environment cleared.
    ~QtBlockingFetcherTest() override {
        owner.reset();
        workers.reset();
        platform::setEnvironment(nullptr);
    }

    // Fetches `request` on a worker; the result lands in results[key] on the main thread.
    platform::WorkerId startFetch(const std::string& key, FetchRequest request) {
        // key and request are copied into the job, because it runs on a worker thread after
        // startFetch has returned.
        return owner->startWorker([this, key, request](WorkerContext& job) {
            // The fetcher is reached through the installed environment rather than the member, so
            // the lookup itself is part of what is exercised.
            FetchResult result = platform::installedFetcher()->fetch(job, request);
            // Posting the result back means results is written only on the main thread, which is
            // why the map needs no lock.
            job.post([this, key, result = std::move(result)] { results[key] = result; });
        });
    }
    // Runs the event loop until the fetch under `key` has come back; its result.
    const FetchResult& waitFor(const std::string& key) {
        // Pumps the event loop until the result is posted. If that never happens, the expectation
        // fails and operator[] below inserts and returns a default FetchResult for the key.
        EXPECT_TRUE(qt_testing::runUntil([&] { return results.count(key) == 1; })) << key;
        return results[key];
    }

    LoopbackHttpServer server;
    platform::qt::QtRunLoop loop;
    platform::qt::QtBlockingFetcher fetcher;
    std::unique_ptr<platform::qt::ThreadPoolWorkers> workers =
        std::make_unique<platform::qt::ThreadPoolWorkers>(loop);
    platform::Environment environment;
    std::unique_ptr<platform::Scope> owner = std::make_unique<platform::Scope>();
    std::map<std::string, FetchResult> results;  // main thread only
};

TEST_F(QtBlockingFetcherTest, AnswerCarriesStatusLowerCaseHeadersAndBodyAndSendsTheHeaders) {
    // The seven-byte body "<tile/>" is what makes the expected content-length "7".
    server.route("/tile", {.body = "<tile/>"});
    startFetch("tile", {.url = server.url("/tile"),
                        .headers = {{"User-Agent", "tracker-test"}, {"X-Probe", "1"}}});
    const FetchResult& result = waitFor("tile");
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.body, "<tile/>");
    // Headers are looked up by lower-case name, whatever case the server sent them in.
    EXPECT_EQ(result.header("content-type"), "text/xml");
    EXPECT_EQ(result.header("content-length"), "7");
    ASSERT_EQ(server.requestHeads().size(), 1u);
    // The raw request line and headers the server received. They show that the caller's headers
    // went out with their own spelling.
    const QByteArray head = server.requestHeads()[0];
    EXPECT_TRUE(head.startsWith("GET /tile ")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: tracker-test")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nX-Probe: 1")) << head.toStdString();
}

TEST_F(QtBlockingFetcherTest, StatusesRedirectsAndFailures) {
    // A second server, speaking TLS with a self-signed certificate, for the case where the fetch
    // must fail.
    LoopbackHttpServer tls(LoopbackHttpServer::Transport::SelfSignedTls);
    tls.route("/secure", {.body = "never read"});
    server.route("/missing", {.status = 404, .body = "not here"});
    server.route("/moved", {.behaviour = Behaviour::Redirect, .location = server.url("/target")});
    server.route("/target", {.body = "arrived"});
    server.route("/dropped", {.behaviour = Behaviour::CloseWithoutAnswer});
    // Gives a URL whose connection is refused.
    const qt_testing::RefusingPort refusing;
    const std::string refused = refusing.url("/x");

    struct Case {
        std::string url;
        int status;               // when answered
        std::string body;         // when answered
        std::optional<int> code;  // when failed
    };
    // Each case carries either the status and body of an answer, or the error code expected on
    // failure. A 404 counts as an answer, not as an error.
    const std::map<std::string, Case> cases = {
        {"404 is an answer", {server.url("/missing"), 404, "not here", std::nullopt}},
        {"redirect followed", {server.url("/moved"), 200, "arrived", std::nullopt}},
        {"refused", {refused, 0, "", -1004}},
        {"closed without an answer", {server.url("/dropped"), 0, "", -1005}},
        {"self-signed certificate", {tls.url("/secure?password=pw"), 0, "", -1200}},
    };
    // Every fetch is started before any is awaited, so the cases are in flight together on
    // separate workers.
    for (const auto& [name, c] : cases)
        startFetch(name, {.url = c.url});
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        const FetchResult& result = waitFor(name);
        if (c.code) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, *c.code) << result.error->localizedDescription;
            // The password in the query of the TLS case must not appear in the error's failing
            // URL.
            EXPECT_EQ(result.error->failingURL.find("=pw"), std::string::npos);
            EXPECT_TRUE(result.body.empty());
        } else {
            EXPECT_FALSE(result.error);
            EXPECT_EQ(result.statusCode, c.status);
            EXPECT_EQ(result.body, c.body);
        }
    }
}

// An answer over TLS never leads to a request in the clear; other redirects are followed.
TEST_F(QtBlockingFetcherTest, RedirectsNeverGoToALessSafeScheme) {
    // Supplies redirect cases. A case with a body is one whose redirect must be followed, and a
    // case without one must fail.
    qt_testing::RedirectServers servers;
    const auto cases = servers.cases();
    for (const auto& c : cases)
        startFetch(c.name, {.url = c.url});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FetchResult& result = waitFor(c.name);
        if (c.body) {
            EXPECT_FALSE(result.error);
            EXPECT_EQ(result.statusCode, 200);
            EXPECT_EQ(result.body, c.body->toStdString());
            // result.url is where the fetch ended up after redirects, not the URL it was asked
            // for.
            EXPECT_TRUE(result.url.ends_with("/target")) << "where the redirect led";
            EXPECT_NE(result.url, c.url);
        } else {
            EXPECT_TRUE(result.error);
            EXPECT_TRUE(result.body.empty());
        }
    }
    // The plain-text target is reached exactly once, by the one case allowed to get there.
    EXPECT_EQ(servers.plainTargetRequests(), 1u) << "only the plain redirect's";
}

TEST_F(QtBlockingFetcherTest, ServerThatNeverAnswersTimesOutAtTheLimit) {
    server.route("/silent", {.behaviour = Behaviour::Silent});
    // With a 0.3 s limit against a server that never answers, only the timeout can end the fetch.
    // The test expects code -1001 for that.
    startFetch("silent", {.url = server.url("/silent"), .timeoutSeconds = 0.3});
    const FetchResult& result = waitFor("silent");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, -1001);
    // A single request head shows the timeout was not followed by a retry.
    EXPECT_EQ(server.requestHeads().size(), 1u);
}

// The 4096-byte body fails with a cap of 4095, one byte below it. The same body succeeds with a
// cap of exactly 4096.
TEST_F(QtBlockingFetcherTest, BodyPastTheCapFailsAndOneAtTheCapIsRead) {
    server.route("/big", {.body = QByteArray(4096, 'x')});
    startFetch("over", {.url = server.url("/big"), .maxBodyBytes = 4095});
    startFetch("at", {.url = server.url("/big"), .maxBodyBytes = 4096});
    const FetchResult& over = waitFor("over");
    ASSERT_TRUE(over.error);
    EXPECT_EQ(over.error->code, -1103);
    EXPECT_TRUE(over.body.empty());
    const FetchResult& at = waitFor("at");
    EXPECT_FALSE(at.error);
    EXPECT_EQ(at.body.size(), 4096u);
}

// A probe asks for the body to be cut at the cap: the answer comes, with that much of it.
TEST_F(QtBlockingFetcherTest, BodyPastTheCapIsCutThereWhenAsked) {
    server.route("/big", {.status = 200, .body = QByteArray(64 * 1024, 'x')});
    server.route("/missing", {.status = 404, .body = QByteArray(64 * 1024, 'y')});
    // With cutAtCap, a 64 KiB body under a 16-byte cap is an answer rather than an error. This
    // holds for a 404 as well.
    startFetch("big", {.url = server.url("/big"), .maxBodyBytes = 16, .cutAtCap = true});
    startFetch("missing", {.url = server.url("/missing"), .maxBodyBytes = 16, .cutAtCap = true});
    for (const auto& [key, status] : {std::pair{"big", 200}, std::pair{"missing", 404}}) {
        SCOPED_TRACE(key);
        const FetchResult& result = waitFor(key);
        ASSERT_FALSE(result.error) << result.error->localizedDescription;
        EXPECT_EQ(result.statusCode, status);
        EXPECT_LE(result.body.size(), 16u);
        // content-length still reports the server's full 65536 bytes, though at most 16 of them
        // were kept.
        EXPECT_EQ(result.header("content-length"), std::to_string(64 * 1024));
        EXPECT_EQ(result.url, server.url(std::string("/") + key));
    }
}

TEST_F(QtBlockingFetcherTest, CancelEndsAFetchInFlight) {
    server.route("/silent", {.behaviour = Behaviour::Silent});
    std::atomic<bool> ended{false};
    std::optional<FetchResult> result;  // written by the job, read after `ended`
    // Started on the member fetcher directly. result is written by the job, and the atomic store
    // to ended that follows makes the write visible to the main thread once it sees ended set.
    const auto id = owner->startWorker([&](WorkerContext& job) {
        result = fetcher.fetch(job, {.url = server.url("/silent"), .timeoutSeconds = kHour});
        ended = true;
    });
    // Waiting until the server has seen the request ensures the cancel lands on a fetch in flight,
    // not on one that has not started.
    ASSERT_TRUE(qt_testing::runUntil([&] { return server.requestHeads().size() == 1; }));
    owner->cancelWorker(id);
    ASSERT_TRUE(qt_testing::runUntil([&] { return ended.load(); }));
    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(result->error->code, -999);
}

TEST_F(QtBlockingFetcherTest, SeveralWorkersFetchAtOnce) {
    // A fetch that stays in flight throughout, beside the others on their own threads.
    server.route("/silent", {.behaviour = Behaviour::Silent});
    // This fetch stays blocked on its worker for the whole test. The later fetches succeeding
    // shows that one blocked worker does not hold up the others.
    const auto silent =
        startFetch("silent", {.url = server.url("/silent"), .timeoutSeconds = kHour});
    ASSERT_TRUE(qt_testing::runUntil([&] { return server.requestHeads().size() == 1; }));
    constexpr int kFetches = 4;
    for (int i = 0; i < kFetches; ++i) {
        const std::string path = "/part" + std::to_string(i);
        server.route(path, {.body = QByteArray::fromStdString("body of " + path)});
        startFetch(path, {.url = server.url(path)});
    }
    for (int i = 0; i < kFetches; ++i) {
        const std::string path = "/part" + std::to_string(i);
        const FetchResult& result = waitFor(path);
        EXPECT_FALSE(result.error) << path;
        EXPECT_EQ(result.body, "body of " + path);
    }
    // The silent fetch is still unanswered after all the others came back.
    EXPECT_EQ(results.count("silent"), 0u);
    // Cancelled here so its worker is not left waiting out the hour-long limit.
    owner->cancelWorker(silent);
}

}  // namespace
