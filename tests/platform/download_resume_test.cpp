// The rule a cut download is resumed by: what is asked for after a cut, and whether the
// answer to a resume request is appended, taken whole or dropped for a start over.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/download_resume.h"

namespace platform {
namespace {

// The first field is the ETag and the second the Last-Modified date; a leading W/ marks the ETag
// as weak, which these constants use to test each way the two can be present.
const BodyValidators kStrong{"\"v1\"", "Mon, 01 Dec 2025 10:00:00 GMT"};
const BodyValidators kDateOnly{"", "Mon, 01 Dec 2025 10:00:00 GMT"};
const BodyValidators kWeakAndDate{"W/\"v1\"", "Mon, 01 Dec 2025 10:00:00 GMT"};
const BodyValidators kWeakOnly{"W/\"v1\"", ""};
const BodyValidators kNone{};

// A strong ETag wins over the date. A weak ETag is passed over for the date, so a weak ETag alone
// gives the empty string, as no validator does. Spaces around the ETag are trimmed, so " \"v1\" "
// gives "\"v1\"".
TEST(DownloadResumeTest, TheValidatorIsTheStrongETagElseLastModified) {
    EXPECT_EQ(ifRangeValidator(kStrong), "\"v1\"");
    EXPECT_EQ(ifRangeValidator(kDateOnly), "Mon, 01 Dec 2025 10:00:00 GMT");
    EXPECT_EQ(ifRangeValidator(kWeakAndDate), "Mon, 01 Dec 2025 10:00:00 GMT");
    EXPECT_EQ(ifRangeValidator(kWeakOnly), "");
    EXPECT_EQ(ifRangeValidator(kNone), "");
    EXPECT_EQ(ifRangeValidator({" \"v1\" ", ""}), "\"v1\"");
    EXPECT_TRUE(isStrongETag("\"x\""));
    EXPECT_FALSE(isStrongETag("W/\"x\""));
    EXPECT_FALSE(isStrongETag("  "));
}

// One cut: bytes received before it, whether the server takes ranges, the first answer's
// validators, and the request expected or nullopt when nothing is to be asked.
struct CutCase {
    const char* name;
    std::int64_t received;
    bool takesRanges;
    BodyValidators first;
    std::optional<ResumeRequest> expected;
};

// With 4000 bytes and a usable validator the request starts at 4000 with that validator as
// If-Range. Without one it asks for the whole body again (offset 0, empty If-Range). With no range
// support, or no bytes received, there is no resume request at all.
TEST(DownloadResumeTest, ACutBodyIsAskedForFromWhereItStoppedOnlyWithAValidator) {
    const CutCase cases[] = {
        {"strong ETag", 4000, true, kStrong, ResumeRequest{4000, "\"v1\""}},
        {"Last-Modified", 4000, true, kDateOnly,
         ResumeRequest{4000, "Mon, 01 Dec 2025 10:00:00 GMT"}},
        {"weak ETag and a date", 4000, true, kWeakAndDate,
         ResumeRequest{4000, "Mon, 01 Dec 2025 10:00:00 GMT"}},
        {"weak ETag only: whole again", 4000, true, kWeakOnly, ResumeRequest{0, ""}},
        {"no validator: whole again", 4000, true, kNone, ResumeRequest{0, ""}},
        {"no ranges", 4000, false, kStrong, std::nullopt},
        {"nothing came", 0, true, kStrong, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = requestAfterCut(c.received, c.takesRanges, c.first);
        // Asserted, not expected, so that a mismatch stops the case before c.expected is
        // dereferenced while empty.
        ASSERT_EQ(request.has_value(), c.expected.has_value());
        if (request) {
            EXPECT_EQ(request->offset, c.expected->offset);
            EXPECT_EQ(request->ifRange, c.expected->ifRange);
        }
    }
}

TEST(DownloadResumeTest, ContentRangesAreRead) {
    const auto range = parseContentRange("bytes 4000-9999/10000");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 4000);
    EXPECT_EQ(range->last, 9999);
    EXPECT_EQ(range->total, 10000);
    const auto unknown = parseContentRange(" bytes 0-9/* ");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->total, -1);
    for (const char* bad :
         {"", "bytes */10000", "bytes 10-5/100", "bytes 0-100/100", "items 0-9/10", "bytes 0-9",
          "bytes -1-9/10", "bytes a-9/10", "bytes 0-9/1x", "bytes 99999999999999999999-1/2"})
        EXPECT_FALSE(parseContentRange(bad)) << bad;
}

// A 206 with Content-Range "bytes <range>" and these validators.
ResumeAnswerHead partial(const std::string& range, BodyValidators validators = {}) {
    // Status, the Content-Range header value, then the answer's validators.
    return {206, "bytes " + range, std::move(validators)};
}

struct AnswerCase {
    const char* name;
    BodyValidators first;  // of the first answer, which announced 10000 bytes
    ResumeAnswerHead answer;
    ResumeDecision expected;
    // Offset 4000 and a first length of 10000 match the partial ranges below; a firstLength of -1
    // stands for a first answer of unknown length.
    std::int64_t offset = 4000;  // the resume request's; 0: the whole body was asked for
    std::int64_t firstLength = 10000;
};

// At offset 0 any answer is taken whole. A 206 is appended only when its range starts at the
// offset, its total agrees with the first length (either may be unknown), something was
// remembered, and no validator conflicts: a strong ETag is compared exactly, weak ETags are
// ignored for the date, and absent answer validators conflict with nothing. A 416 starts over; any
// other status is taken whole.
TEST(DownloadResumeTest, AResumeAnswerIsAppendedOnlyWhenItIsTheSameBodyFromTheOffset) {
    using enum ResumeDecision;
    const std::string date = kStrong.lastModified;
    const BodyValidators laterDate{"", "Tue, 02 Dec 2025 10:00:00 GMT"};
    const AnswerCase cases[] = {
        // Not a resume: whatever comes is the whole answer.
        {"first request", kNone, {200, "", {}}, TakeWhole, 0},
        {"first request, error status", kNone, {500, "", {}}, TakeWhole, 0},
        // The same body from the offset on.
        {"206 same ETag", kStrong, partial("4000-9999/10000", kStrong), Append},
        {"206 without validators", kStrong, partial("4000-9999/10000"), Append},
        {"206 of unknown total", kStrong, partial("4000-9999/*", kStrong), Append},
        {"206, first length unknown", kStrong, partial("4000-9999/10000"), Append, 4000, -1},
        {"206 same date", kDateOnly, partial("4000-9999/10000", kDateOnly), Append},
        {"206 same date, weak ETags differ", kWeakAndDate,
         partial("4000-9999/10000", {"W/\"v2\"", date}), Append},
        {"206 same strong ETag, another date", kStrong,
         partial("4000-9999/10000", {"\"v1\"", laterDate.lastModified}), Append},
        // Another body, or not from the offset: start over.
        {"206 another ETag", kStrong, partial("4000-9999/10000", {"\"v2\"", date}), StartOver},
        {"206 weak form of the ETag", kStrong, partial("4000-9999/10000", {"W/\"v1\"", date}),
         StartOver},
        {"206 another date", kDateOnly, partial("4000-9999/10000", laterDate), StartOver},
        {"206 from a byte before", kStrong, partial("3000-9999/10000", kStrong), StartOver},
        {"206 from a byte after", kStrong, partial("5000-9999/10000", kStrong), StartOver},
        {"206 from byte 0", kStrong, partial("0-9999/10000", kStrong), StartOver},
        {"206 of another length", kStrong, partial("4000-11999/12000", kStrong), StartOver},
        {"206 without Content-Range", kStrong, {206, "", kStrong}, StartOver},
        {"206 with a bad Content-Range", kStrong, partial("4000-/10000", kStrong), StartOver},
        {"206 with nothing remembered", kNone, partial("4000-9999/10000"), StartOver},
        {"416", kStrong, {416, "bytes */9000", {}}, StartOver},
        // The whole (perhaps new) body, or an answer of its own.
        {"200 to a resume", kStrong, {200, "", {"\"v2\"", laterDate.lastModified}}, TakeWhole},
        {"200 same version", kStrong, {200, "", kStrong}, TakeWhole},
        {"404 to a resume", kStrong, {404, "", {}}, TakeWhole},
        {"500 to a resume", kStrong, {500, "", {}}, TakeWhole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideResumeAnswer(c.offset, c.first, c.firstLength, c.answer), c.expected);
    }
}

}  // namespace
}  // namespace platform
