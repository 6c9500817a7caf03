// Splitting script lines into words.

#include "platform/automation/command_line.h"

#include <gtest/gtest.h>

namespace platform::automation {
namespace {

using Words = std::vector<std::string>;

// One script line and the words splitCommandLine must return for it; an empty list means the line
// holds no command.
struct SplitCase {
    const char* line;
    Words words;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsIntoWords) {
    auto result = splitCommandLine(GetParam().line);
    // The result holds either the words or a SplitError; on an error its message is printed and
    // the test stops, so the words are compared only after a successful split.
    ASSERT_TRUE(std::holds_alternative<Words>(result)) << std::get<SplitError>(result).message;
    EXPECT_EQ(std::get<Words>(result), GetParam().words);
}

// The cases fix the rules: blanks, a whole-line # or a # after the words end the line, but a #
// inside quotes is kept; a trailing \r is dropped; outside quotes a backslash stays as typed;
// inside quotes \", \\, \n and \r are escapes while \t stays two characters; "" yields an empty
// word.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"# a comment", {}},
                      SplitCase{"  wait 2.5  ", {"wait", "2.5"}},
                      SplitCase{"tap \"Stream over Sockets\"", {"tap", "Stream over Sockets"}},
                      SplitCase{"fill nameTF \"say \\\"hi\\\" \\\\ o/\"",
                                {"fill", "nameTF", "say \"hi\" \\ o/"}},
                      SplitCase{"fill f \"\"", {"fill", "f", ""}},
                      SplitCase{"tap \"#1\" # the first", {"tap", "#1"}},
                      SplitCase{"tap-row 3\r", {"tap-row", "3"}},
                      SplitCase{"fill f a\\b", {"fill", "f", "a\\b"}},
                      SplitCase{"fill a \"St 1\\nCity\\r\"", {"fill", "a", "St 1\nCity\r"}},
                      SplitCase{"fill a \"C:\\\\new\"", {"fill", "a", "C:\\new"}},
                      SplitCase{"fill a \"tab\\t\"", {"fill", "a", "tab\\t"}}));

TEST(SplitErrorTest, RejectsBrokenQuotes) {
    // Each line is refused: a quote never closed, text straight after a closing quote, and an
    // escaped quote that leaves the string open.
    for (const char* line : {"tap \"Login", "tap \"Log\"in", "tap \"a\\\""}) {
        EXPECT_TRUE(std::holds_alternative<SplitError>(splitCommandLine(line))) << line;
    }
}

}  // namespace
}  // namespace platform::automation
