/*
 * Gives each connect outcome and stream event the short fixed name that log lines use; the
 * returned strings are literals, so a caller may keep the pointer without owning it.
 */
#include "platform/stream_socket.h"

namespace platform {

const char* nameOf(ConnectOutcome outcome) {
    switch (outcome) {
        case ConnectOutcome::Connected:
            return "connected";
        case ConnectOutcome::Refused:
            return "refused";
        case ConnectOutcome::TimedOut:
            return "timed out";
        case ConnectOutcome::UnknownHost:
            return "unknown host";
        case ConnectOutcome::Failed:
            return "failed";
        case ConnectOutcome::Cancelled:
            return "cancelled";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "?";
}

const char* nameOf(StreamEvent event) {
    switch (event) {
        case StreamEvent::BytesAvailable:
            return "bytes";
        case StreamEvent::End:
            return "end";
        case StreamEvent::Error:
            return "error";
        case StreamEvent::Cancelled:
            return "cancelled";
    }
    return "?";
}

}  // namespace platform
