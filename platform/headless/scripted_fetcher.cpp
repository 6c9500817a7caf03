/*
 * Answers a blocking fetch from the scripted network's rules, records it, and ends its entry as
 * Finished, Failed or Cancelled. The job pauses for the reply's delay, but never longer than the
 * request's time limit.
 */
#include "platform/headless/scripted_fetcher.h"

#include <algorithm>

#include "platform/url_masking.h"

namespace platform::headless {
namespace {

FetchResult failed(URLError error, const std::string& url) {
    error.failingURL = maskPassword(url);
    FetchResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

FetchResult ScriptedFetcher::fetch(WorkerContext& job, const FetchRequest& request) {
    if (job.isCancelled())
        return failed(fetchCancelledError(), request.url);
    // The clock is read while the main thread waits for this job's turn to end.
    auto [entry, reply] = network_.startFetch(request.url, runLoop_.now());
    // Example: a delay of 5 with a limit of 2 pauses for 2 seconds and then fails with the
    // time-out error, which takes precedence over any scripted failure.
    const bool timesOut = reply.delay > request.timeoutSeconds;
    if (!job.pause(std::min(reply.delay, request.timeoutSeconds))) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Cancelled);
        return failed(fetchCancelledError(), request.url);
    }
    if (timesOut || reply.failure) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Failed);
        return failed(timesOut ? fetchTimedOutError() : *reply.failure, request.url);
    }
    // With cutAtCap set, an oversized body is kept but cut to maxBodyBytes below. The
    // content-length header still gives the full size.
    if (reply.body.size() > request.maxBodyBytes && !request.cutAtCap) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Failed);
        return failed(fetchTooLargeError(), request.url);
    }
    network_.endFetch(*entry, ScriptedNetwork::Outcome::Finished);
    FetchResult result;
    result.statusCode = reply.status;
    result.headers = {{"content-length", std::to_string(reply.body.size())}};
    result.body = std::move(reply.body);
    result.body.resize(std::min(result.body.size(), request.maxBodyBytes));
    result.url = request.url;
    return result;
}

}  // namespace platform::headless
