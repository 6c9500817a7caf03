#pragma once
// What the answer-level fault modes make of an answer text.

#include <string>

#include "tools/demo-service/faults.h"

namespace demo {

// HttpError: an "error" answer whatever was asked; HttpNoStatus: the answer with every
// status word taken out; HttpNotUtf8: the answer with bytes that are not UTF-8 inside;
// any other mode: the answer as it is.
std::string applyAnswerFault(Fault fault, std::string answer);

}  // namespace demo
