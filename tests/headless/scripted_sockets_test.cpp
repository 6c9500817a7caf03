// The headless stream sockets: a host's script played in virtual time (the connect's
// outcome after its delay, pieces that reads never join, the end, an error), writes and
// closes recorded, and a cancel ending a connect or a wait at once.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"

namespace platform::headless {
namespace {

using Script = ScriptedSockets::Script;

// Each test gets a fresh runtime; `sockets` and `clock` bind to it, so they must stay declared
// after `runtime`.
class ScriptedSocketsTest : public ::testing::Test {
  protected:
    // Notes "<virtual time> <text>". Written by the job while the main thread waits for
    // its turn to end.
    void note(const std::string& text) {
        // The default stream format gives times such as "0.5", "3.5" or "1002", which the expected
        // transcripts are written in.
        std::ostringstream line;
        line << clock.now() << " " << text;
        transcript.push_back(line.str());
    }

    // The transcript with its times counted from `start`.
    std::vector<std::string> relativeTo(double start) const {
        std::vector<std::string> lines;
        for (const std::string& line : transcript) {
            const auto space = line.find(' ');
            std::ostringstream relative;
            relative << std::stod(line.substr(0, space)) - start << line.substr(space);
            lines.push_back(relative.str());
        }
        return lines;
    }

    // Opens the stream server's socket, writes "request", then reads what comes in pieces
    // of at most `readSize` bytes, one read per event, until the end, an error or a cancel.
    WorkerId startReader(std::size_t readSize, double timeoutSeconds = 10) {
        // The job notes the connect outcome and stops if no socket was opened. Otherwise it writes
        // the 7 bytes of "request" and notes one line per event. After an end, an error or a
        // cancel it tries one more write: that write succeeds after the end but fails after an
        // error or a cancel.
        return scope.startWorker([this, readSize, timeoutSeconds](WorkerContext& job) {
            OpenedSocket opened = installedSockets()->open(job, kHost, kPort, timeoutSeconds);
            note(nameOf(opened.outcome));
            if (!opened.socket)
                return;
            StreamSocket& socket = *opened.socket;
            note("wrote " + std::to_string(socket.write(job, "request", 7)));
            for (;;) {
                const StreamEvent event = socket.waitForEvent(job);
                // The buffer is sized to `readSize` so one read takes at most that many bytes.
                std::string buffer(readSize, '\0');
                // A cancelled wait is not read from; -1 is noted in its place.
                const long count = event == StreamEvent::Cancelled
                                       ? -1
                                       : socket.read(job, buffer.data(), readSize);
                // ", more" shows that the piece just read still has bytes left, so the next wait
                // returns at once.
                note(std::string(nameOf(event)) + ", read " +
                     (count > 0 ? buffer.substr(0, static_cast<std::size_t>(count))
                                : std::to_string(count)) +
                     (socket.bytesAvailable() ? ", more" : ""));
                // Only BytesAvailable continues the loop; the end, an error or a cancel stops it.
                if (event != StreamEvent::BytesAvailable)
                    break;
            }
            if (socket.write(job, "late", 4) < 0)
                note("write failed");
        });
    }

    static constexpr const char* kHost = "streams.example";
    static constexpr int kPort = 8080;

    HeadlessRuntime runtime;
    ScriptedSockets& sockets = runtime.sockets();
    RunLoop& clock = runtime.runLoop();
    Scope scope;
    std::vector<std::string> transcript;
};

// Step delays count from the previous step.
TEST_F(ScriptedSocketsTest, PlaysTheScriptInVirtualTime) {
    using S = ScriptedSockets;
    struct Case {
        const char* name;
        Script script;
        std::size_t readSize;
        std::vector<std::string> expected;
    };
    // Traced, first case: connect at 0.5. "abc" comes 1 later, at 1.5, and reads of 2 give "ab"
    // then "c", not joined with "de", which also comes at 1.5. "f" comes 2 later, at 3.5, and the
    // end 1 later, at 4.5. Second case: the empty piece sends no event, "y" comes at 0.5 and the
    // error 3 later, at 3.5.
    const Case cases[] = {
        {"pieces split by small reads, never joined, then the end",
         {.connectDelay = 0.5,
          .steps = {S::bytes("abc", 1), S::bytes("de"), S::bytes("f", 2), S::end(1)}},
         2,
         {"0.5 connected", "0.5 wrote 7", "1.5 bytes, read ab, more", "1.5 bytes, read c, more",
          "1.5 bytes, read de", "3.5 bytes, read f", "4.5 end, read 0"}},
        {"a frame one byte at a time, then an error; writes fail after it",
         {.steps = {S::bytes("x", 0.25), S::bytes(""), S::bytes("y", 0.25), S::error(3)}},
         100,
         {"0 connected", "0 wrote 7", "0.25 bytes, read x", "0.5 bytes, read y",
          "3.5 error, read -1", "3.5 write failed"}},
        {"the end straight away",
         {.steps = {S::end()}},
         4,
         {"0 connected", "0 wrote 7", "0 end, read 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transcript.clear();
        sockets.clearConnections();
        sockets.script(kHost, kPort, c.script);
        const double startedAt = clock.now();
        startReader(c.readSize);
        runtime.advance(100);
        EXPECT_EQ(relativeTo(startedAt), c.expected);
        const auto connections = sockets.connections();
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_EQ(connections[0].host, kHost);
        EXPECT_EQ(connections[0].port, kPort);
        EXPECT_DOUBLE_EQ(connections[0].openedAt, startedAt);
        // "late" lands only when the final write succeeded, which is not the case after an error.
        EXPECT_EQ(connections[0].written,
                  c.expected.back() == "3.5 write failed" ? "request" : "requestlate");
        // closedAt is set once the job has ended with the socket open.
        EXPECT_TRUE(connections[0].closedAt);
    }
}

TEST_F(ScriptedSocketsTest, ConnectOutcomesAndTheirDelays) {
    struct Case {
        const char* name;
        std::optional<Script> script;  // none: nothing listens there
        double timeout;
        std::string expected;
    };
    // With no script, the connect is refused at once. A TimedOut outcome lasts the whole limit of
    // 7. A connect slower than the limit is also cut at 7. A script with no connect outcome given
    // connects.
    const Case cases[] = {
        {"no script: refused at once", std::nullopt, 10, "0 refused"},
        {"refused after its delay", Script{.connect = ConnectOutcome::Refused, .connectDelay = 0.3},
         10, "0.3 refused"},
        {"unknown host", Script{.connect = ConnectOutcome::UnknownHost, .connectDelay = 1}, 10,
         "1 unknown host"},
        {"no answer: timed out at the limit", Script{.connect = ConnectOutcome::TimedOut}, 7,
         "7 timed out"},
        {"slower than the limit", Script{.connectDelay = 20}, 7, "7 timed out"},
        {"connected after its delay", Script{.connectDelay = 2, .steps = {ScriptedSockets::end()}},
         7, "2 connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transcript.clear();
        sockets.clearScripts();
        sockets.clearConnections();
        if (c.script)
            sockets.script(kHost, kPort, *c.script);
        const double startedAt = clock.now();
        startReader(1, c.timeout);
        runtime.advance(100);
        ASSERT_FALSE(transcript.empty());
        EXPECT_EQ(relativeTo(startedAt)[0], c.expected);
        const auto connections = sockets.connections();
        ASSERT_EQ(connections.size(), 1u);
        // The recorded outcome has the same name as the first transcript line, after its time.
        EXPECT_EQ(nameOf(connections[0].outcome.value()),
                  transcript[0].substr(transcript[0].find(' ') + 1));
    }
}

// The second open, at 5, gets "hello" at 6: the script restarts for each open rather than going on
// from where the first left off.
TEST_F(ScriptedSocketsTest, EveryOpenPlaysTheScriptFromItsStart) {
    sockets.script(kHost, kPort, {.steps = {ScriptedSockets::bytes("hello", 1)}});
    startReader(10);
    runtime.advance(5);
    startReader(10);
    runtime.advance(2);
    EXPECT_EQ(transcript,
              (std::vector<std::string>{"0 connected", "0 wrote 7", "1 bytes, read hello",
                                        "5 connected", "5 wrote 7", "6 bytes, read hello"}));
    // Both streams stay open, silent, until their jobs are cancelled.
    scope.cancelAll();
    runtime.advance(0);
    const auto connections = sockets.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[1].openedAt, 5);
    // Both readers wait on silent streams until cancelAll at 7 closes both.
    EXPECT_EQ(connections[0].closedAt, 7);
    EXPECT_EQ(connections[1].closedAt, 7);
}

// A connect taking 5 seconds is cancelled at 2. No socket was opened, so nothing is written.
TEST_F(ScriptedSocketsTest, CancelEndsAConnectOrAWaitAtOnce) {
    sockets.script(kHost, kPort, {.connectDelay = 5});
    const WorkerId connecting = startReader(10);
    runtime.advance(2);
    scope.cancelWorker(connecting);
    runtime.advance(0);
    EXPECT_EQ(transcript, std::vector<std::string>{"2 cancelled"});

    // A silent stream keeps the reader waiting, however long, until the cancel.
    transcript.clear();
    // Starts at 2 and connects at 7. The script has no steps, so the stream stays silent and the
    // reader waits until the clock reaches 1002.
    const WorkerId waiting = startReader(10);
    runtime.advance(1000);
    EXPECT_EQ(transcript, (std::vector<std::string>{"7 connected", "7 wrote 7"}));
    scope.cancelWorker(waiting);
    runtime.advance(0);
    EXPECT_EQ(transcript,
              (std::vector<std::string>{"7 connected", "7 wrote 7", "1002 cancelled, read -1",
                                        "1002 write failed"}));

    const auto connections = sockets.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].outcome, ConnectOutcome::Cancelled);
    EXPECT_EQ(connections[1].outcome, ConnectOutcome::Connected);
    EXPECT_EQ(connections[1].closedAt, 1002);
}

// An empty script would connect, yet the job is already cancelled, so open returns Cancelled and
// records no connection.
TEST_F(ScriptedSocketsTest, AlreadyCancelledJobOpensNothing) {
    sockets.script(kHost, kPort, {});
    std::optional<ConnectOutcome> outcome;
    scope.startWorker([&](WorkerContext& job) {
        while (job.pause(1)) {
        }
        outcome = installedSockets()->open(job, kHost, kPort, 10).outcome;
    });
    runtime.advance(2);
    scope.cancelAll();
    runtime.advance(0);
    EXPECT_EQ(outcome, ConnectOutcome::Cancelled);
    EXPECT_TRUE(sockets.connections().empty());
}

}  // namespace
}  // namespace platform::headless
