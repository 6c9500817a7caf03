/*
 * Decides how a download that was cut resumes, using HTTP validators and Content-Range.
 * requestAfterCut builds the Range/If-Range request from the first answer's validators.
 * decideResumeAnswer checks the answer to that request against the same validators and the length
 * first announced. The helpers trim spaces and tabs, and they read only whole decimal numbers that
 * are not negative.
 */
#include "platform/download_resume.h"

#include <charconv>

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole decimal number, nothing else; none when there is none or it overflows.
std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects "", trailing text such as "12a", a leading sign, negative values, and values that
    // overflow int64.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

bool isStrongETag(std::string_view etag) {
    etag = trimmed(etag);
    return !etag.empty() && !etag.starts_with("W/");
}

std::string ifRangeValidator(const BodyValidators& answer) {
    if (isStrongETag(answer.etag))
        return std::string(trimmed(answer.etag));
    return std::string(trimmed(answer.lastModified));
}

std::optional<ResumeRequest> requestAfterCut(std::int64_t received, bool takesRanges,
                                             const BodyValidators& first) {
    // Nothing received, or a server that does not take ranges, means giving up.
    if (!takesRanges || received <= 0)
        return std::nullopt;
    std::string validator = ifRangeValidator(first);
    // ResumeRequest{} has offset 0, so the whole body is asked for again.
    if (validator.empty())
        return ResumeRequest{};  // no telling a changed body: all of it again
    return ResumeRequest{received, std::move(validator)};
}

std::optional<ContentRange> parseContentRange(std::string_view value) {
    value = trimmed(value);
    constexpr std::string_view kUnit = "bytes ";
    if (!value.starts_with(kUnit))
        return std::nullopt;
    value.remove_prefix(kUnit.size());
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    const auto first = number(trimmed(value.substr(0, dash)));
    const auto last = number(trimmed(value.substr(dash + 1, slash - dash - 1)));
    const std::string_view totalText = trimmed(value.substr(slash + 1));
    const auto total = totalText == "*" ? std::optional<std::int64_t>(-1) : number(totalText);
    if (!first || !last || !total || *last < *first || (*total >= 0 && *last >= *total))
        return std::nullopt;
    return ContentRange{*first, *last, *total};
}

ResumeDecision decideResumeAnswer(std::int64_t offset, const BodyValidators& first,
                                  std::int64_t firstLength, const ResumeAnswerHead& answer) {
    if (offset <= 0)
        return ResumeDecision::TakeWhole;  // no Range was asked for: the answer is whole
    if (answer.status == 416)
        return ResumeDecision::StartOver;  // the body is no longer what was cut
    if (answer.status != 206)
        return ResumeDecision::TakeWhole;
    const auto range = parseContentRange(answer.contentRange);
    if (!range || range->first != offset)
        return ResumeDecision::StartOver;
    // The totals are compared only when both the answer's total and the first length are known.
    if (range->total >= 0 && firstLength >= 0 && range->total != firstLength)
        return ResumeDecision::StartOver;
    // Only the validator of the kind remembered is compared. If the answer leaves that validator
    // out, the part is not rejected, but if it sends a different one, the transfer starts over.
    if (isStrongETag(first.etag)) {
        const std::string_view etag = trimmed(answer.validators.etag);
        if (!etag.empty() && etag != trimmed(first.etag))
            return ResumeDecision::StartOver;
    } else if (!trimmed(first.lastModified).empty()) {
        const std::string_view date = trimmed(answer.validators.lastModified);
        if (!date.empty() && date != trimmed(first.lastModified))
            return ResumeDecision::StartOver;
    } else {
        return ResumeDecision::StartOver;  // nothing tells this part is of the same body
    }
    return ResumeDecision::Append;
}

}  // namespace platform
