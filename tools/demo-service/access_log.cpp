/*
 * Writes request lines to an append-only file under one mutex, replacing password query values
 * with asterisks unless the log was opened with Passwords::Shown. open sets the mode and the
 * stream together, so write drops every line until an open succeeds, then writes and flushes each
 * line whole.
 */
#include "tools/demo-service/access_log.h"

#include <algorithm>
#include <string>

namespace demo {

namespace {

// The line with the value of every "password" query key (right after "?" or "&") replaced
// by "*****"; an empty value stays empty.
std::string maskPasswords(std::string_view line) {
    static constexpr std::string_view kKey = "password=";
    std::string out(line);
    for (std::size_t at = out.find(kKey); at != std::string::npos; at = out.find(kKey, at + 1)) {
        // Only a key that starts the query or follows another parameter counts, so in
        // "?oldpassword=x" the match is preceded by 'd' and skipped.
        if (at == 0 || (out[at - 1] != '?' && out[at - 1] != '&'))
            continue;
        const std::size_t value = at + kKey.size();
        // When no '&' follows, find returns npos and min turns it into the line's end, so the last
        // parameter's value runs to the end.
        const std::size_t end = std::min(out.find('&', value), out.size());
        if (end > value)
            out.replace(value, end - value, "*****");
    }
    return out;
}

}  // namespace

bool AccessLog::open(const std::filesystem::path& path, Passwords passwords) {
    std::lock_guard lock(mutex_);
    passwords_ = passwords;
    out_.open(path, std::ios::app);
    return out_.is_open();
}

void AccessLog::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open())
        return;
    if (passwords_ == Passwords::Shown) {
        out_ << line << '\n';
    } else {
        out_ << maskPasswords(line) << '\n';
    }
    // Flushing here puts each line into the file before write returns.
    out_.flush();
}

}  // namespace demo
