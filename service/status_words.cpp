/*
 * Maps each Status to its word and returns the first status, in the caller's order, whose word
 * occurs anywhere in the text.
 */
#include "service/status_words.h"

namespace service {
namespace {
std::string_view wordOf(Status status) {
    switch (status) {
        case Status::Success:
            return "success";
        case Status::Already:
            return "already";
        case Status::Error:
            return "error";
        case Status::None:
            break;
    }
    // None has no word; the empty view marks that, and findStatus skips it.
    return {};
}
}  // namespace

Status findStatus(std::string_view text, std::initializer_list<Status> order) {
    for (Status status : order) {
        const std::string_view word = wordOf(status);
        // Order decides: a text holding both "success" and "error" gives whichever the order lists
        // first.
        if (!word.empty() && text.find(word) != std::string_view::npos)
            return status;
    }
    return Status::None;
}

}  // namespace service
