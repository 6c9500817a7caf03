/*
 * Runs a download transfer as a worker job against the scripted network and writes the reply's
 * body to a file. The fetch is recorded in the network, and its record entry ends as Finished,
 * Failed or Cancelled on every way out. The job's pauses carry the virtual time: one delay before
 * the status arrives, then one more before each body piece after the first. Every error returned
 * carries the URL with its password masked.
 */
#include "platform/headless/scripted_downloads.h"

#include <algorithm>
#include <fstream>

#include "platform/blocking_fetch.h"
#include "platform/url_masking.h"

namespace platform::headless {
namespace {

URLError failed(URLError error, const std::string& url) {
    error.failingURL = maskPassword(url);
    return error;
}

}  // namespace

std::optional<URLError> ScriptedDownloads::transfer(WorkerContext& job, const std::string& url,
                                                    const std::filesystem::path& file,
                                                    Progress& progress) {
    if (job.isCancelled())
        return failed(fetchCancelledError(), url);
    // The clock is read while the main thread waits for this job's turn to end.
    auto [entry, reply] = network_.startFetch(url, runLoop_.now());
    // A cancelled pause ends the entry as Cancelled before any file is created.
    if (!job.pause(reply.delay)) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Cancelled);
        return failed(fetchCancelledError(), url);
    }
    if (reply.failure) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Failed);
        return failed(*reply.failure, url);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Failed);
        return failed({-3000, "Cannot create the file."}, url);
    }
    progress.response(reply.status);
    const auto total = static_cast<std::int64_t>(reply.body.size());
    // Example: a 10-byte body with chunk size 4 writes pieces of 4, 4 and 2, with running totals
    // 4, 8 and 10 of 10. Chunk size 0 writes the body at once. An empty body writes nothing and
    // reports no progress.
    const std::size_t piece = reply.chunkSize == 0 ? reply.body.size() : reply.chunkSize;
    std::size_t written = 0;
    while (written < reply.body.size()) {
        if (written > 0 && !job.pause(reply.delay)) {
            network_.endFetch(*entry, ScriptedNetwork::Outcome::Cancelled);
            return failed(fetchCancelledError(), url);
        }
        const std::size_t size = std::min(piece, reply.body.size() - written);
        out.write(reply.body.data() + written, static_cast<std::streamsize>(size));
        written += size;
        progress.wrote(static_cast<std::int64_t>(size), static_cast<std::int64_t>(written), total);
    }
    // Closing flushes the stream, so a write error may only show up here.
    out.close();
    if (!out) {
        network_.endFetch(*entry, ScriptedNetwork::Outcome::Failed);
        return failed({-3000, "Cannot write the file."}, url);
    }
    network_.endFetch(*entry, ScriptedNetwork::Outcome::Finished);
    return std::nullopt;
}

}  // namespace platform::headless
