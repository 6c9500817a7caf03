#pragma once
// Fault modes, chosen with --fault NAME, so integration tests can see the app's error paths.

#include <optional>
#include <string_view>
#include <vector>

namespace demo {

enum class Fault {
    None,
    // Web service answers.
    HttpError,     // every answer says "error"
    HttpNoStatus,  // answers carry neither "success" nor "error"
    HttpNotUtf8,   // answer bodies hold bytes that are not UTF-8
    HttpSlow,      // answers come after a long pause
    HttpReset,     // the connection is reset instead of answered
    // Clip downloads. The no-signal clip is served normally under each of them.
    Clip500,      // clip files are answered with HTTP 500
    ClipCut,      // clip files end short of their announced length
    ClipSilent,   // clip requests are taken and never answered
    ClipChanges,  // a clip's first answer is cut half way, later ones are of another file
    Clip500Once,  // the first clip asked for answers 500 to its first three requests
    ClipSlow,     // clip files come in ten pieces, 0.4 s apart
    // The frame stream.
    StreamRefused,            // nothing listens on the stream port
    StreamBadMagic,           // frame packets start with the wrong magic
    StreamLength199,          // a frame packet announces 199 bytes
    StreamLength300000,       // a frame packet announces 300000 bytes
    StreamLengthPastPayload,  // picture lengths add up past the packet
    StreamNegativeLength,     // a picture length is negative
    StreamBadHeader,          // the text block does not begin "/recstream4Jpegs"
    StreamZeroLengths,        // all four picture lengths are 0
    StreamCutFrame,           // the connection ends in the middle of a frame
    StreamByteAtATime,        // frames arrive one byte per write
    StreamResetMidFrame,      // the connection is reset in the middle of a frame
    StreamSilent,             // the connection is accepted and nothing is ever sent
    StreamCloseEarly,         // the connection is closed right after the request
    StreamHttp,               // the port answers like a web server ("400 Bad Request")
    StreamStall,              // after some pictures, sending stops in the middle of a frame
    StreamNoHuffmanTables,    // a camera's first picture has tables of its own, later ones none
    StreamDropOnce,           // the first stream connection is reset after 2 s
    // Locations and routes.
    LocationWild,    // the van's longitude is 377487179.785749
    DirectionsFail,  // the directions answer is HTTP 500
    // The push channel.
    PushFlood,  // every poll is answered at once
};

std::optional<Fault> faultByName(std::string_view name);
std::string_view faultName(Fault fault);
std::vector<Fault> allFaults();

}  // namespace demo
