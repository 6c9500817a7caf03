/*
 * Matches each request's URL against the test's rules, newest first, and records the request. A
 * connection plays the chosen reply as run-loop tasks, while blocking fetchers take the reply
 * through startFetch and end their entry through endFetch. A URL with no matching rule gets the
 * cannot-connect failure. The rules and the record sit under one mutex because fetches arrive from
 * worker threads.
 */
#include "platform/headless/scripted_network.h"

#include <algorithm>

namespace platform::headless {
namespace {

using Outcome = ScriptedNetwork::Outcome;

// Each event is its own run-loop task, so a delegate that destroys the connection in one
// event simply cancels the rest. A task touches the connection's members only before it
// delivers, never after.
class ScriptedConnection : public URLConnection {
  public:
    ScriptedConnection(const URLRequest& request, URLConnectionDelegate& delegate, RunLoop& runLoop,
                       std::shared_ptr<ScriptedNetwork::RecordedRequest> entry)
        : URLConnection(request, delegate), runLoop_(runLoop), entry_(std::move(entry)) {}

    ~ScriptedConnection() override { abandon(); }

    void play(const ScriptedNetwork::Reply& reply) {
        if (reply.failure) {
            // A scripted failure is a single event after the delay, and the entry is marked Failed
            // before the delegate hears of it.
            at(reply.delay, [this, error = *reply.failure] {
                end(Outcome::Failed);
                deliverFailure(error);
            });
            return;
        }
        URLResponse response;
        response.statusCode = reply.status;
        response.url = request().url;
        response.expectedContentLength = static_cast<long long>(reply.body.size());
        // The response, every data piece and the finish are all scheduled for the same delay, in
        // that order.
        at(reply.delay, [this, response] { deliverResponse(response); });
        // Example: a 10-byte body with chunk size 4 sends pieces of 4, 4 and 2. An empty body
        // sends only the response and the finish.
        const std::size_t chunk = reply.chunkSize == 0 ? reply.body.size() : reply.chunkSize;
        for (std::size_t offset = 0; offset < reply.body.size(); offset += chunk)
            at(reply.delay,
               [this, piece = reply.body.substr(offset, chunk)] { deliverData(piece); });
        at(reply.delay, [this] {
            // The end is recorded before delivery because the delegate may destroy the connection
            // during deliverFinish.
            end(Outcome::Finished);
            deliverFinish();
        });
    }

  protected:
    void stop() override { abandon(); }

  private:
    void at(double delay, std::function<void()> event) {
        pending_.push_back(runLoop_.schedule(delay, std::move(event)));
    }

    void end(Outcome outcome) {
        entry_->outcome = outcome;
        // Keeps the tag as it stood at the end, so tests can read it after the connection is gone.
        entry_->tag = tag();
    }

    // Cancelled or destroyed before its end: nothing more is delivered.
    void abandon() {
        // An entry that already ended keeps its outcome; only an unfinished one becomes Cancelled.
        if (entry_->outcome == Outcome::Pending)
            end(Outcome::Cancelled);
        for (TaskId id : pending_)
            runLoop_.cancel(id);
        pending_.clear();
    }

    RunLoop& runLoop_;
    std::shared_ptr<ScriptedNetwork::RecordedRequest> entry_;
    std::vector<TaskId> pending_;
};

}  // namespace

URLError ScriptedNetwork::cannotConnect() {
    return {-1004, "Could not connect to the server."};
}

void ScriptedNetwork::reply(std::string urlPart, Reply reply) {
    std::lock_guard lock(mutex_);
    // New rules go at the back and lookups scan from the back, so the latest matching rule wins.
    rules_.push_back({std::move(urlPart), std::move(reply), false});
}

void ScriptedNetwork::replyOnce(std::string urlPart, Reply reply) {
    std::lock_guard lock(mutex_);
    rules_.push_back({std::move(urlPart), std::move(reply), true});
}

void ScriptedNetwork::clearRules() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

void ScriptedNetwork::clear() {
    std::lock_guard lock(mutex_);
    record_.clear();
}

std::optional<ScriptedNetwork::Reply> ScriptedNetwork::ruleFor(const std::string& url) const {
    std::lock_guard lock(mutex_);
    // An empty urlPart matches every URL.
    auto rule = std::find_if(rules_.rbegin(), rules_.rend(), [&](const Rule& r) {
        return url.find(r.urlPart) != std::string::npos;
    });
    if (rule == rules_.rend())
        return std::nullopt;
    return rule->reply;
}

ScriptedNetwork::Reply ScriptedNetwork::replyFor(const std::string& url) {
    auto rule = std::find_if(rules_.rbegin(), rules_.rend(), [&](const Rule& r) {
        return url.find(r.urlPart) != std::string::npos;
    });
    if (rule == rules_.rend()) {
        Reply unreachable;
        unreachable.failure = cannotConnect();
        return unreachable;
    }
    Reply reply = rule->reply;
    if (rule->once)
        rules_.erase(std::next(rule).base());
    return reply;
}

std::vector<ScriptedNetwork::RecordedRequest> ScriptedNetwork::requests() const {
    // An empty part matches every URL, so this returns the whole record.
    return requestsTo("");
}

std::vector<ScriptedNetwork::RecordedRequest> ScriptedNetwork::requestsTo(
    const std::string& urlPart) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    // Entries are copied out, so callers get a snapshot that later changes do not touch.
    for (const auto& entry : record_)
        if (entry->url.find(urlPart) != std::string::npos)
            out.push_back(*entry);
    return out;
}

std::unique_ptr<URLConnection> ScriptedNetwork::start(const URLRequest& request,
                                                      URLConnectionDelegate& delegate) {
    auto [entry, reply] = startFetch(request.url, runLoop_.now());
    auto connection = std::make_unique<ScriptedConnection>(request, delegate, runLoop_, entry);
    connection->play(reply);
    return connection;
}

ScriptedNetwork::Fetch ScriptedNetwork::startFetch(const std::string& url, double time) {
    // The entry is built before the lock is taken and is shared with the caller, who ends it
    // later.
    auto entry = std::make_shared<RecordedRequest>();
    entry->url = url;
    entry->time = time;
    std::lock_guard lock(mutex_);
    record_.push_back(entry);
    return {std::move(entry), replyFor(url)};
}

void ScriptedNetwork::endFetch(RecordedRequest& entry, Outcome outcome) {
    std::lock_guard lock(mutex_);
    entry.outcome = outcome;
}

}  // namespace platform::headless
