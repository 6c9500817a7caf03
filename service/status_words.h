#pragma once
// An answer's outcome: the first status word found, in the order the reader asks for,
// by case-sensitive substring search of the whole text.

#include <initializer_list>
#include <string_view>

namespace service {

enum class Status { None, Success, Already, Error };

Status findStatus(std::string_view text, std::initializer_list<Status> order);

// The two orders in use.
inline Status successOrError(std::string_view text) {
    return findStatus(text, {Status::Success, Status::Error});
}
inline Status successAlreadyOrError(std::string_view text) {
    return findStatus(text, {Status::Success, Status::Already, Status::Error});
}

}  // namespace service
