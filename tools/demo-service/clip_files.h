#pragma once
// The clip files under /vid_ftp/: byte ranges served for players that seek and downloads
// that resume, each answer with the file's ETag and Last-Modified (a range asked for with an
// If-Range of another version gets the whole file), and the clip download faults.

#include <filesystem>

#include "tools/demo-service/faults.h"
#include "tools/demo-service/stop_signal.h"

namespace httplib {
class Server;
}

namespace demo {

// Serves the files under `folder`; names that would leave it are not found.
void addClipRoutes(httplib::Server& server, const std::filesystem::path& folder, Fault fault,
                   StopSignal& stop);

}  // namespace demo
