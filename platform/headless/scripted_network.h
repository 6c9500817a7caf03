#pragma once
// The headless network: answers requests by rules the test gives, on the virtual run
// loop, and records every request it was asked for. The blocking fetcher of the headless
// runtime answers from the same rules and records in the same list, from workers'
// threads: the rules and the record are kept under a lock.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_loop.h"
#include "platform/url_connection.h"

namespace platform::headless {

class ScriptedNetwork : public Network {
  public:
    struct Reply {
        int status = 200;
        std::string body{};
        double delay = 0.05;
        // When set, the request fails with this error instead of answering.
        std::optional<URLError> failure{};
        // The body arrives in pieces of this many bytes; 0 sends it in one piece.
        std::size_t chunkSize = 0;
    };

    enum class Outcome { Pending, Finished, Failed, Cancelled };

    struct RecordedRequest {
        std::string url;
        double time = 0;  // run-loop time the request was started
        Outcome outcome = Outcome::Pending;
        std::string tag;  // the connection's tag as it ended
    };

    explicit ScriptedNetwork(RunLoop& runLoop) : runLoop_(runLoop) {}

    // Answers every request whose URL contains `urlPart`; the latest matching rule wins.
    void reply(std::string urlPart, Reply reply);
    // Like reply, but the rule is used up by the first request it answers.
    void replyOnce(std::string urlPart, Reply reply);
    // Drops every rule; requests without a rule fail as an unreachable server does.
    void clearRules();
    // The reply the rules would give `url` now, without using up a rule or recording a
    // request; nothing when no rule answers it.
    std::optional<Reply> ruleFor(const std::string& url) const;

    std::vector<RecordedRequest> requests() const;
    // The recorded requests whose URL contains `urlPart`, in order.
    std::vector<RecordedRequest> requestsTo(const std::string& urlPart) const;
    void clear();

    std::unique_ptr<URLConnection> start(const URLRequest& request,
                                         URLConnectionDelegate& delegate) override;

    // The failure of a request no rule answers.
    static URLError cannotConnect();

    // For the blocking fetcher, from any thread: records a request for `url` started at
    // `time` and takes the reply the rules give it.
    struct Fetch {
        std::shared_ptr<RecordedRequest> entry;
        Reply reply;
    };
    Fetch startFetch(const std::string& url, double time);
    // Ends a fetch's record entry.
    void endFetch(RecordedRequest& entry, Outcome outcome);

  private:
    struct Rule {
        std::string urlPart;
        Reply reply;
        bool once = false;
    };
    Reply replyFor(const std::string& url);  // under the lock

    RunLoop& runLoop_;
    mutable std::mutex mutex_;  // the rules, the record, and fetches' entries
    std::vector<Rule> rules_;
    std::vector<std::shared_ptr<RecordedRequest>> record_;
};

}  // namespace platform::headless
