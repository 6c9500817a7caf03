// Building request URLs and reading answer texts: percent-encoding, the endpoint
// catalogue, password masking, answer decoding and the status-word search.

#include <gtest/gtest.h>

#include "platform/url_masking.h"
#include "service/answer_text.h"
#include "service/endpoints.h"
#include "service/percent_encoding.h"
#include "service/status_words.h"

namespace {

using namespace service;

// Letters, digits and - . _ ~ pass through; every other byte, space and + included, becomes % and
// two upper-case hex digits, so the two UTF-8 bytes of é give two escapes.
TEST(PercentEncoding, EncodesEveryByteOutsideTheUnreservedSet) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"demo", "demo"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"p&ss word+1", "p%26ss%20word%2B1"},
        {"Café", "Caf%C3%A9"},
        {"a=b/c?d#e%", "a%3Db%2Fc%3Fd%23e%25"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodeQueryValue(c.in), c.out) << c.in;
}

TEST(Endpoints, FillTheTemplatesInOrderWithEncodedArguments) {
    // Credentials are username, password and token in that order; an empty token still yields an
    // empty token= parameter.
    const Credentials user{"jo smith", "p&ss+1", ""};
    EXPECT_EQ(endpoints::verifyUsername("jo smith", "p&ss+1", "", "0A1B-2C"),
              "verifyUsername.php?username=jo%20smith&password=p%26ss%2B1&token=&deviceid=0A1B-2C");
    EXPECT_EQ(endpoints::listDevices(user),
              "listDevices.php?username=jo%20smith&password=p%26ss%2B1&token=");
    // The device id and camera count are appended only in the overload that takes them.
    EXPECT_EQ(endpoints::listDevices(user, "ID", 4),
              "listDevices.php?username=jo%20smith&password=p%26ss%2B1&token=&deviceid=ID&cams=4");
    EXPECT_EQ(endpoints::locateDevice({"u", "p", "ab12"}, "7 7"),
              "locateDevice.php?username=u&password=p&token=ab12&trackeddeviceid=7%207");
    EXPECT_EQ(endpoints::listAlerts({"u", "p", "t"}),
              "listAlerts.php?username=u&password=p&token=t");
    EXPECT_EQ(endpoints::getVideos("u", "p"), "getVideos.php?username=u&password=p");
    EXPECT_EQ(endpoints::requestManualVideo({"u", "p", "t"}, "D"),
              "request_manual_video.php?username=u&password=p&token=t&deviceid=D");
    EXPECT_EQ(endpoints::requestStreamingVideo({"u", "p", "t"}, "D", 9),
              "request_streaming_video.php?username=u&password=p&token=t&deviceid=D&cams=9");
    EXPECT_EQ(endpoints::removeAllVideos("u", "p"), "removeAllVideos.php?username=u&password=p");
    // The nine fields fill name, country, area, adress, phone, gender, email, password and
    // newsletter in order; the + in the phone and the @ in the email are encoded.
    EXPECT_EQ(endpoints::createUsername(
                  {"Zoë", "RO", "B", "Str 1", "+40", "Male", "a@b.c", "x y", "yes"}),
              "createUsername.php?name=Zo%C3%AB&country=RO&area=B&adress=Str%201&phone=%2B40&"
              "gender=Male&email=a%40b.c&password=x%20y&newsletter=yes");
}

// Only a parameter named exactly password is masked: oldpassword ends in the same word but is
// kept, and an empty password value stays empty instead of gaining asterisks.
TEST(PasswordMasking, HidesEveryPasswordValueAndNothingElse) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h/verifyUsername.php?username=u&password=s%26cret&token=",
         "http://h/verifyUsername.php?username=u&password=*****&token="},
        {"http://h/getVideos.php?username=u&password=abc",
         "http://h/getVideos.php?username=u&password=*****"},
        {"http://h/x.php?oldpassword=keep&password=", "http://h/x.php?oldpassword=keep&password="},
        {"http://h/x.php?a=1", "http://h/x.php?a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::maskPassword(c.in), c.out) << c.in;
}

// The whole answer is checked as UTF-8; each body in `invalid` is expected to give an empty
// string, never a partly decoded one.
TEST(AnswerText, ValidUtf8ReadsAsItselfAnythingElseAsEmpty) {
    EXPECT_EQ(decodeAnswer("<ok>success</ok>"), "<ok>success</ok>");
    EXPECT_EQ(decodeAnswer("<name>Café</name> success"), "<name>Café</name> success");
    const char* invalid[] = {"success \xE9", "\xC0\xAF success", "\xED\xA0\x80",
                             "abc\xF4\x90\x80\x80", "cut \xE2\x82"};
    for (const char* body : invalid)
        EXPECT_EQ(decodeAnswer(body), "") << body;
}

// The word checked first decides, wherever it stands in the text: success before already before
// error. Matching is case-sensitive and ignores word boundaries, so "unsuccessful" counts as
// success.
TEST(StatusWords, FirstWordInTheReadersOrderDecides) {
    const struct {
        const char* text;
        Status twoWords;
        Status threeWords;
    } cases[] = {
        {"<r>success</r>", Status::Success, Status::Success},
        {"<r>error</r><r>success</r>", Status::Success, Status::Success},
        {"<r>already</r><r>error</r>", Status::Error, Status::Already},
        {"<r>Success</r>", Status::None, Status::None},
        {"", Status::None, Status::None},
        {"unsuccessful", Status::Success, Status::Success},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(successOrError(c.text), c.twoWords) << c.text;
        EXPECT_EQ(successAlreadyOrError(c.text), c.threeWords) << c.text;
    }
}

}  // namespace
