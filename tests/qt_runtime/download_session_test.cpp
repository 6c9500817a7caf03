// The background download session with the Qt runtime's transfers against a loopback
// server: a clip stored whole, error statuses as answers, a body cut off with and without
// byte ranges, a cancel, and events that come in order off the main thread. A resumed body
// is never a mix of two: servers that ignore ranges, answer from another byte or with
// another version, cut every answer or stall.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/download_session.h"
#include "platform/environment.h"
#include "platform/qt/qt_download_transport.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/thread_pool_workers.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::DownloadTask;
using qt_testing::LoopbackHttpServer;
using Behaviour = LoopbackHttpServer::Behaviour;

// What one task went through, as its events told.
struct Record {
    // Successive "data" events are folded into a single "data" entry, so the sequence stays the
    // same however many chunks arrive.
    std::vector<std::string> events;
    int status = 0;
    // Set only if didFinishDownloading ran. Stays empty for a failed or cancelled task.
    std::optional<std::string> file;  // the finished file's contents
    std::optional<int> errorCode;
    bool completed = false;
    // The running total of bytes written, as last reported by didWriteData.
    std::int64_t lastWritten = 0;
};

// Delegate that records each task's events under one mutex, since the session may call it from
// worker threads. It also keeps track of whether any call came on the thread that built it.
class RecordingDelegate : public platform::DownloadSessionDelegate {
  public:
    // The third parameter is the total written so far. Storing it keeps lastWritten at the latest
    // total; the first and last parameters are ignored.
    void didWriteData(const DownloadTask& task, std::int64_t, std::int64_t total,
                      std::int64_t) override {
        auto lock = take(task);
        records_[task.id].lastWritten = total;
        if (records_[task.id].events.empty() || records_[task.id].events.back() != "data")
            records_[task.id].events.push_back("data");
    }
    void didFinishDownloading(const DownloadTask& task,
                              const std::filesystem::path& location) override {
        // The file is read during this callback, because the tests expect the session's directory
        // to be empty once the task completes. It is read before the lock is taken, so no file I/O
        // happens under the mutex.
        std::ifstream in(location, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        auto lock = take(task);
        records_[task.id].events.push_back("finished");
        records_[task.id].file = text.str();
    }
    // Setting completed is what download() and the tests' runUntil loops poll for. errorCode is
    // set only when an error came.
    void didComplete(const DownloadTask& task,
                     const std::optional<platform::URLError>& error) override {
        auto lock = take(task);
        records_[task.id].events.push_back("completed");
        records_[task.id].completed = true;
        if (error)
            records_[task.id].errorCode = error->code;
    }
    // Recorded as text such as "resumed 4000/10000", meaning offset and total, which the tests
    // search for.
    void didResume(const DownloadTask& task, std::int64_t offset, std::int64_t total) override {
        auto lock = take(task);
        records_[task.id].events.push_back("resumed " + std::to_string(offset) + "/" +
                                           std::to_string(total));
    }
    // Counts session-wide end-of-events calls, and applies the same thread check as the task
    // callbacks.
    void didFinishEvents() override {
        std::lock_guard lock(mutex_);
        ++finishedEvents_;
        offMainThread_ = offMainThread_ && std::this_thread::get_id() != mainThread_;
    }

    // Returns a copy, so the caller reads it without holding the lock. operator[] creates an empty
    // Record for an id with no events yet, so polling such an id sees completed as false.
    Record record(platform::DownloadTaskId id) {
        std::lock_guard lock(mutex_);
        return records_[id];
    }
    int finishedEvents() {
        std::lock_guard lock(mutex_);
        return finishedEvents_;
    }
    bool offMainThread() {
        std::lock_guard lock(mutex_);
        return offMainThread_;
    }

  private:
    // Locks the mutex and records the task's status code, so status ends up as the code seen at
    // the latest event. It also clears offMainThread_ if this call is on the main thread, then
    // returns the held lock for the caller to edit the record under.
    std::unique_lock<std::mutex> take(const DownloadTask& task) {
        std::unique_lock lock(mutex_);
        records_[task.id].status = task.statusCode;
        offMainThread_ = offMainThread_ && std::this_thread::get_id() != mainThread_;
        return lock;
    }

    // Captured when the fixture builds the delegate, which happens on the test's own thread.
    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::map<platform::DownloadTaskId, Record> records_;
    int finishedEvents_ = 0;
    // Starts true and can only turn false. It stays true only if every callback so far came off
    // the main thread.
    bool offMainThread_ = true;
};

// Fixture that installs a Qt run loop and worker pool as the environment and runs a
// DownloadSession over them, storing temporary files in directory. session is declared last
// because it is built from workers, transport and directory.
class QtDownloadSessionTest : public ::testing::Test {
  protected:
    QtDownloadSessionTest() {
        environment.runLoop = &loop;
        environment.workers = workers.get();
        platform::setEnvironment(&environment);
        // Set before any download starts, so every event of every task reaches the recorder.
        session->setDelegate(&delegate);
    }
    // The session goes before the pool it runs on, and the environment is cleared last.
    ~QtDownloadSessionTest() override {
        session.reset();
        workers.reset();
        platform::setEnvironment(nullptr);
    }

    // Starts one download and pumps the event loop until its completion is recorded, then returns
    // a snapshot of everything recorded for it.
    Record download(const std::string& path) {
        const auto id = session->startDownload(server.url(path));
        EXPECT_TRUE(qt_testing::runUntil([&] { return delegate.record(id).completed; })) << path;
        return delegate.record(id);
    }
    // The session anew, over a transport that gives up after `ms` without a byte.
    void useQuietLimit(int ms) {
        // The old session is dropped before quietTransport is replaced. This way the transport it
        // used is not destroyed while it still refers to it.
        session.reset();
        // ms is how long the transport waits without receiving a byte before it fails the
        // transfer.
        quietTransport = std::make_unique<platform::qt::QtDownloadTransport>(ms);
        session = std::make_unique<platform::DownloadSession>(*workers, *quietTransport,
                                                              directory.path().toStdString());
        // The new session needs the delegate set again, since it was not carried over from the old
        // one.
        session->setDelegate(&delegate);
    }
    // The header lines of the `index`th request.
    std::string head(std::size_t index) const {
        // Gives a placeholder for an index past the end, so a failed count check still leaves the
        // messages that use head() readable.
        return index < server.requestHeads().size() ? server.requestHeads()[index].toStdString()
                                                    : "(no such request)";
    }
    // The temporary files are gone once their tasks completed.
    bool directoryIsEmpty() const {
        // An empty directory means the session removed every temporary file.
        return std::filesystem::is_empty(directory.path().toStdString());
    }

    LoopbackHttpServer server;
    QTemporaryDir directory;
    platform::qt::QtRunLoop loop;
    // Default transport for the session, used unless useQuietLimit swaps it.
    platform::qt::QtDownloadTransport transport;
    // Empty until useQuietLimit fills it. Kept as a member so it outlives the session built over
    // it.
    std::unique_ptr<platform::qt::QtDownloadTransport> quietTransport;
    std::unique_ptr<platform::qt::ThreadPoolWorkers> workers =
        std::make_unique<platform::qt::ThreadPoolWorkers>(loop);
    platform::Environment environment;
    RecordingDelegate delegate;
    std::unique_ptr<platform::DownloadSession> session =
        std::make_unique<platform::DownloadSession>(*workers, transport,
                                                    directory.path().toStdString());
};

TEST_F(QtDownloadSessionTest, AnAnswerReachesTheDelegateInOrderOffTheMainThread) {
    // A 200,000-byte body, so the transfer may arrive in several chunks, while the events still
    // show a single "data" entry.
    const QByteArray body(200'000, 'v');
    server.route("/clip.mp4", {.body = body});
    const Record record = download("/clip.mp4");
    EXPECT_EQ(record.status, 200);
    EXPECT_EQ(record.file, body.toStdString());
    EXPECT_EQ(record.lastWritten, body.size());
    EXPECT_EQ(record.events, (std::vector<std::string>{"data", "finished", "completed"}));
    EXPECT_FALSE(record.errorCode);
    // End-of-events is polled separately, because the task's completion alone does not show that
    // this call has already happened.
    EXPECT_TRUE(qt_testing::runUntil([&] { return delegate.finishedEvents() == 1; }));
    EXPECT_TRUE(delegate.offMainThread());
    EXPECT_TRUE(directoryIsEmpty());
}

TEST_F(QtDownloadSessionTest, ErrorStatusesAreAnswersWithTheirBodies) {
    // The same path is routed anew for each status. Both a 404 and a 500 store their HTML body as
    // the file, with no error.
    for (int status : {404, 500}) {
        server.route("/missing", {.status = status, .body = "<html>no</html>"});
        const Record record = download("/missing");
        EXPECT_EQ(record.status, status);
        EXPECT_EQ(record.file, "<html>no</html>");
        EXPECT_FALSE(record.errorCode) << status;
    }
    EXPECT_TRUE(directoryIsEmpty());
}

TEST_F(QtDownloadSessionTest, ABodyCutOffIsResumedWhereTheServerTakesRanges) {
    // The body is 10,000 bytes, "0123456789" repeated 1000 times. The server cuts it after 4000
    // bytes, so the resume must ask for bytes=4000- and be reported as "resumed 4000/10000".
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    server.route("/ranged.mp4",
                 {.body = body, .acceptsRanges = true, .cutAfter = 4000, .etag = "\"v1\""});
    const Record record = download("/ranged.mp4");
    EXPECT_EQ(record.file, body.toStdString());
    EXPECT_FALSE(record.errorCode);
    EXPECT_EQ(record.status, 200);
    ASSERT_EQ(server.requestHeads().size(), 2u);
    EXPECT_NE(head(1).find("\r\nRange: bytes=4000-"), std::string::npos) << head(1);
    // The strong ETag "v1" is sent as the If-Range validator.
    EXPECT_NE(head(1).find("\r\nIf-Range: \"v1\""), std::string::npos) << head(1);
    EXPECT_NE(std::find(record.events.begin(), record.events.end(), "resumed 4000/10000"),
              record.events.end())
        << ::testing::PrintToString(record.events);
    EXPECT_EQ(record.events.back(), "completed");
}

// A weak ETag does not say the bytes are the same: the date is the validator then.
TEST_F(QtDownloadSessionTest, AResumeCarriesLastModifiedWithoutAStrongETag) {
    const QByteArray body = QByteArray("abcdefghij").repeated(1000);
    const QByteArray date = "Mon, 01 Dec 2025 10:00:00 GMT";
    // The ETag is weak (W/), so the expected If-Range is the Last-Modified date rather than the
    // tag.
    server.route("/dated.mp4", {.body = body,
                                .acceptsRanges = true,
                                .cutAfter = 4000,
                                .etag = "W/\"weak\"",
                                .lastModified = date,
                                .honoursIfRange = true});
    const Record record = download("/dated.mp4");
    EXPECT_EQ(record.file, body.toStdString());
    EXPECT_FALSE(record.errorCode);
    ASSERT_EQ(server.requestHeads().size(), 2u);
    EXPECT_NE(head(1).find("\r\nRange: bytes=4000-"), std::string::npos) << head(1);
    EXPECT_NE(head(1).find("\r\nIf-Range: " + date.toStdString()), std::string::npos) << head(1);
    EXPECT_NE(std::find(record.events.begin(), record.events.end(), "resumed 4000/10000"),
              record.events.end())
        << ::testing::PrintToString(record.events);
}

// With no validator a part could be of another version: the body is asked for whole again.
TEST_F(QtDownloadSessionTest, ACutBodyWithoutAValidatorStartsOverFromTheFirstByte) {
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    // Neither ETag nor Last-Modified is given. The second request therefore has no Range header,
    // no "resumed" event appears, and lastWritten ends at the full 10,000 bytes.
    server.route("/plain-ranged.mp4", {.body = body, .acceptsRanges = true, .cutAfter = 4000});
    const Record record = download("/plain-ranged.mp4");
    EXPECT_EQ(record.file, body.toStdString());
    EXPECT_FALSE(record.errorCode);
    EXPECT_EQ(record.status, 200);
    ASSERT_EQ(server.requestHeads().size(), 2u);
    EXPECT_EQ(head(1).find("Range:"), std::string::npos) << head(1);
    EXPECT_EQ(record.lastWritten, body.size());
    for (const std::string& event : record.events)
        EXPECT_NE(event.rfind("resumed", 0), 0u) << event;
    EXPECT_TRUE(directoryIsEmpty());
}

// Ranges announced, yet a Range gets the whole body: it is stored once, whole.
TEST_F(QtDownloadSessionTest, AServerThatIgnoresTheRangeHasTheClipStoredWhole) {
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    // The server advertises ranges but answers the Range request with the whole body. The file
    // must be exactly the 10,000 bytes, not 4000 followed by a second full copy.
    server.route("/ignoring.mp4", {.body = body,
                                   .acceptsRanges = true,
                                   .ignoresRange = true,
                                   .cutAfter = 4000,
                                   .etag = "\"v1\""});
    const Record record = download("/ignoring.mp4");
    EXPECT_EQ(record.file, body.toStdString());
    EXPECT_FALSE(record.errorCode);
    EXPECT_EQ(record.status, 200);
    ASSERT_EQ(server.requestHeads().size(), 2u);
    EXPECT_NE(head(1).find("\r\nRange: bytes=4000-"), std::string::npos) << head(1);
    EXPECT_EQ(record.lastWritten, body.size());
    EXPECT_TRUE(directoryIsEmpty());
}

// A 206 that does not start where the file ends is dropped: the clip starts over.
TEST_F(QtDownloadSessionTest, AResumeAnsweredFromAnotherByteStartsTheClipOver) {
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    // With the cut at 4000, the server answers the resume from byte 3000, then from byte 5000.
    // Each run expects three requests: the cut first answer, the Range request whose misplaced 206
    // is dropped, and a full request without Range.
    for (const qint64 start : {3000, 5000}) {
        SCOPED_TRACE(start);
        const std::string path = "/shifted-" + std::to_string(start) + ".mp4";
        // Request heads pile up across loop iterations, so this iteration's requests are counted
        // from before.
        const std::size_t before = server.requestHeads().size();
        server.route(path, {.body = body,
                            .acceptsRanges = true,
                            .cutAfter = 4000,
                            .etag = "\"v1\"",
                            .rangeStart = start});
        const Record record = download(path);
        EXPECT_EQ(record.file, body.toStdString());
        EXPECT_FALSE(record.errorCode);
        EXPECT_EQ(record.status, 200);
        ASSERT_EQ(server.requestHeads().size(), before + 3);
        EXPECT_NE(head(before + 1).find("\r\nRange: bytes=4000-"), std::string::npos);
        EXPECT_EQ(head(before + 2).find("Range:"), std::string::npos) << head(before + 2);
    }
    EXPECT_TRUE(directoryIsEmpty());
}

// The file changed between the cut and the resume. A server that ignores If-Range answers
// the part of the new version: it is dropped and the new version taken whole. One that
// honours it sends the new version whole at once.
TEST_F(QtDownloadSessionTest, AResumeOfAnotherVersionEndsWithOneVersionWhole) {
    const QByteArray first = QByteArray("AAAAAAAAAA").repeated(1000);
    const QByteArray later = QByteArray("BBBBBBBBBB").repeated(1000);
    for (const bool honours : {false, true}) {
        SCOPED_TRACE(honours ? "If-Range honoured" : "If-Range ignored");
        const std::string path = std::string("/changing-") + (honours ? "a" : "b") + ".mp4";
        const std::size_t before = server.requestHeads().size();
        // The first answer is cut while the content is "A" with ETag "a"; later answers serve "B"
        // with ETag "b". Ignoring If-Range costs three requests (cut, dropped part, whole new
        // version). Honouring it costs two, since the server sends the new version whole at once.
        server.route(path, {.body = first,
                            .acceptsRanges = true,
                            .cutAfter = 4000,
                            .etag = "\"a\"",
                            .laterBody = later,
                            .laterEtag = "\"b\"",
                            .honoursIfRange = honours});
        const Record record = download(path);
        EXPECT_EQ(record.file, later.toStdString());
        EXPECT_FALSE(record.errorCode);
        EXPECT_EQ(record.status, 200);
        ASSERT_EQ(server.requestHeads().size(), before + (honours ? 2 : 3));
        EXPECT_NE(head(before + 1).find("\r\nIf-Range: \"a\""), std::string::npos)
            << head(before + 1);
        if (!honours) {
            EXPECT_EQ(head(before + 2).find("Range:"), std::string::npos) << head(before + 2);
        }
    }
    EXPECT_TRUE(directoryIsEmpty());
}

// Every answer cut: the resumes end at their limit in a failure, never a part stored as the
// clip; with a validator or without one.
TEST_F(QtDownloadSessionTest, AnAnswerCutEveryTimeFailsAtTheResumeLimit) {
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    for (const QByteArray& etag : {QByteArray("\"v1\""), QByteArray()}) {
        SCOPED_TRACE(etag.toStdString());
        // The ETag's size tells the two paths apart: 4 bytes gives "/always-cut4.mp4" and the
        // empty tag gives "/always-cut0.mp4".
        const std::string path = "/always-cut" + std::to_string(etag.size()) + ".mp4";
        const std::size_t before = server.requestHeads().size();
        // Every answer is cut after 1000 bytes. The task makes six requests, the first and five
        // resumes, then fails with -1005 and keeps no file.
        server.route(path, {.body = body,
                            .acceptsRanges = true,
                            .cutAfter = 1000,
                            .cutEveryAnswer = true,
                            .etag = etag});
        const Record record = download(path);
        EXPECT_EQ(record.errorCode, -1005);
        EXPECT_FALSE(record.file);
        EXPECT_EQ(server.requestHeads().size(), before + 6) << "the first and five more";
        EXPECT_EQ(record.events.back(), "completed");
    }
    EXPECT_TRUE(directoryIsEmpty());
}

// Answers that never fit what was cut: the start-overs count as resumes, and end in a
// failure at the limit.
TEST_F(QtDownloadSessionTest, ResumesThatNeverFitFailAtTheResumeLimit) {
    // Every answer starts at byte 1000, so it never fits the 4000 bytes already kept. Each
    // start-over counts against the resume limit, giving six requests in all and error -1011.
    server.route("/never-fits.mp4", {.body = QByteArray(10'000, 'n'),
                                     .acceptsRanges = true,
                                     .cutAfter = 4000,
                                     .cutEveryAnswer = true,
                                     .etag = "\"v1\"",
                                     .rangeStart = 1000});
    const Record record = download("/never-fits.mp4");
    EXPECT_EQ(record.errorCode, -1011);
    EXPECT_FALSE(record.file);
    EXPECT_EQ(server.requestHeads().size(), 6u);
    EXPECT_TRUE(directoryIsEmpty());
}

// A server that stops sending fails the transfer at the quiet limit, not later; a stall in
// the body is resumed, and stalls again, until the resume limit.
TEST_F(QtDownloadSessionTest, AServerThatStallsTimesOutAtTheQuietLimit) {
    // A 300 ms quiet limit, so a stall fails long before the default 60 s.
    useQuietLimit(300);
    server.route("/silent", {.behaviour = Behaviour::Silent});
    server.route("/stalling.mp4", {.body = QByteArray(10'000, 's'),
                                   .acceptsRanges = true,
                                   .stallAfter = 1000,
                                   .etag = "\"v1\""});
    // The silent path stalls before any answer, giving one request. The stalling clip stalls after
    // 1000 bytes each time, giving the first request and five resumes, six in all.
    const std::pair<const char*, std::size_t> cases[] = {{"/silent", 1}, {"/stalling.mp4", 6}};
    for (const auto& [path, requests] : cases) {
        SCOPED_TRACE(path);
        const std::size_t before = server.requestHeads().size();
        const auto id = session->startDownload(server.url(path));
        // Far within the 60 s a transfer waits by default.
        ASSERT_TRUE(qt_testing::runUntil([&] { return delegate.record(id).completed; }, 10));
        const Record record = delegate.record(id);
        EXPECT_EQ(record.errorCode, -1001);
        EXPECT_FALSE(record.file);
        EXPECT_EQ(server.requestHeads().size(), before + requests);
    }
    EXPECT_TRUE(directoryIsEmpty());
}

TEST_F(QtDownloadSessionTest, ABodyCutOffWithoutRangesFailsAndStoresNothing) {
    // Without ranges the cut cannot be resumed. There is a single request, error -1005, and no
    // file.
    server.route("/plain.mp4", {.body = QByteArray(10'000, 'p'), .cutAfter = 4000});
    const Record record = download("/plain.mp4");
    EXPECT_EQ(record.errorCode, -1005);
    EXPECT_FALSE(record.file);
    EXPECT_EQ(server.requestHeads().size(), 1u);
    EXPECT_TRUE(directoryIsEmpty());
}

TEST_F(QtDownloadSessionTest, FailuresAndACancelCompleteWithTheirErrors) {
    const qt_testing::RefusingPort refusing;
    // Two failures run at once: a refused connection, expected to complete with -1004, and a
    // silent server that is cancelled.
    const auto refused = session->startDownload(refusing.url("/a.mp4"));
    server.route("/silent", {.behaviour = Behaviour::Silent});
    const auto silent = session->startDownload(server.url("/silent"));
    ASSERT_TRUE(qt_testing::runUntil([&] { return delegate.record(refused).completed; }));
    EXPECT_EQ(delegate.record(refused).errorCode, -1004);
    // The cancel is sent only after the server has seen the silent request, so it ends a transfer
    // in flight. The test expects -999 for that.
    ASSERT_TRUE(qt_testing::runUntil([&] { return server.requestHeads().size() == 1; }));
    session->cancel(silent);
    ASSERT_TRUE(qt_testing::runUntil([&] { return delegate.record(silent).completed; }));
    EXPECT_EQ(delegate.record(silent).errorCode, -999);
    EXPECT_FALSE(delegate.record(silent).file);
    EXPECT_TRUE(directoryIsEmpty());
}

// An answer over TLS never leads to a request in the clear; other redirects are followed.
TEST_F(QtDownloadSessionTest, RedirectsNeverGoToALessSafeScheme) {
    qt_testing::RedirectServers servers;
    // Here the redirect cases run one after another, each awaited before the next starts.
    for (const auto& c : servers.cases()) {
        SCOPED_TRACE(c.name);
        const auto id = session->startDownload(c.url);
        ASSERT_TRUE(qt_testing::runUntil([&] { return delegate.record(id).completed; }));
        const Record record = delegate.record(id);
        if (c.body) {
            EXPECT_FALSE(record.errorCode);
            EXPECT_EQ(record.status, 200);
            EXPECT_EQ(record.file, c.body->toStdString());
        } else {
            EXPECT_TRUE(record.errorCode);
            EXPECT_FALSE(record.file);
        }
    }
    EXPECT_EQ(servers.plainTargetRequests(), 1u) << "only the plain redirect's";
    EXPECT_TRUE(directoryIsEmpty());
}

TEST_F(QtDownloadSessionTest, TheSessionsEndCancelsATransferInFlight) {
    server.route("/silent", {.behaviour = Behaviour::Silent});
    const auto id = session->startDownload(server.url("/silent"));
    ASSERT_TRUE(qt_testing::runUntil([&] { return server.requestHeads().size() == 1; }));
    // The session is destroyed while its transfer is still in flight. Resetting workers then joins
    // the pool, so the cancelled task's -999 is already recorded without pumping the event loop.
    session.reset();
    workers.reset();  // joins: the transfer ended at once
    EXPECT_EQ(delegate.record(id).errorCode, -999);
    EXPECT_TRUE(directoryIsEmpty());
}

}  // namespace
