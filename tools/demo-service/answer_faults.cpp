/*
 * Turns an answer text into the broken form a fault mode asks for: a fixed error answer, the
 * answer with its status words replaced by "unknown", or the answer with non-UTF-8 bytes spliced
 * in.
 */
#include "tools/demo-service/answer_faults.h"

#include <array>
#include <string_view>

#include "tools/demo-service/answers.h"

namespace demo {
namespace {

void replaceAll(std::string& text, std::string_view word, std::string_view by) {
    // The search resumes after the inserted text, so a replacement that contained the word could
    // not be matched again and loop.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

}  // namespace

std::string applyAnswerFault(Fault fault, std::string answer) {
    switch (fault) {
        case Fault::HttpError:
            return statusAnswer("error", "The service is out of order");
        case Fault::HttpNoStatus:
            for (std::string_view word : std::array{"success", "already", "error"})
                replaceAll(answer, word, "unknown");
            return answer;
        case Fault::HttpNotUtf8: {
            // A Latin-1 "e acute" and a byte no UTF-8 text ever holds.
            auto at = answer.find('>');
            // The comment goes right after the first '>', normally just inside the opening
            // <response>; with no '>' it goes at the very start.
            answer.insert(at == std::string::npos ? 0 : at + 1, "<!-- caf\xE9 \xFF -->");
            return answer;
        }
        default:
            return answer;
    }
}

}  // namespace demo
