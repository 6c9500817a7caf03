#pragma once
// The rule a download transport resumes a cut body by, so that a stored file is never a mix
// of two versions of it: plain code, no runtime.
//
// The first (whole) answer's validator is remembered: its strong ETag, else its
// Last-Modified (a weak ETag "W/..." does not count). A cut body is asked for again from
// where it stopped with "Range: bytes=N-" and "If-Range: <validator>"; without a validator
// it is asked for whole again. The answer to a resume request is then appended, taken whole
// (the server sent the whole, perhaps new, body) or the transfer starts over from byte 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What an answer says of the version of its body, as sent ("" when absent).
struct BodyValidators {
    std::string etag;
    std::string lastModified;
};

// The validator a resume request carries in If-Range: the strong ETag, else Last-Modified;
// "" when the answer gave neither.
std::string ifRangeValidator(const BodyValidators& answer);

// Whether an ETag is strong (not "W/..."; an empty one is none).
bool isStrongETag(std::string_view etag);

// The next request after a body was cut.
struct ResumeRequest {
    std::int64_t offset = 0;  // the Range's first byte; 0: the whole body, no Range
    std::string ifRange;      // with offset > 0: the If-Range value
};

// After a body was cut with `received` bytes in the file: from there on with the first
// answer's validator when the server takes byte ranges and gave a validator, from byte 0
// when it takes ranges but gave none; none (give up) when it does not take ranges or
// nothing came.
std::optional<ResumeRequest> requestAfterCut(std::int64_t received, bool takesRanges,
                                             const BodyValidators& first);

// "bytes F-L/T" (T may be "*"): F, L and T (-1 for "*"); none when malformed.
struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1;
};
std::optional<ContentRange> parseContentRange(std::string_view value);

// The head of an answer to a resume request.
struct ResumeAnswerHead {
    int status = 0;
    std::string contentRange;  // as sent; "" when absent
    BodyValidators validators;
};

enum class ResumeDecision {
    Append,     // the body goes on where the file ends
    TakeWhole,  // the answer is whole: the file is emptied and the body taken from byte 0
    StartOver,  // the answer is dropped: the file is emptied and the body asked for whole
};

// What to do with the answer to a request from `offset` on (0: no Range was sent), the
// first answer having given `first` and announced `firstLength` bytes (-1: unknown).
// A 206 is appended only when its Content-Range starts at `offset`, its total (when given)
// is the first answer's length (when known), and the validator it gives of the kind
// remembered (the strong ETag, else Last-Modified) is the remembered one; any other 206 and
// a 416 start over. Any other status is an answer of its own, taken whole.
ResumeDecision decideResumeAnswer(std::int64_t offset, const BodyValidators& first,
                                  std::int64_t firstLength, const ResumeAnswerHead& answer);

}  // namespace platform
