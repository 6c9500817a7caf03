#include "tools/demo-service/clip_files.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <httplib.h>

namespace demo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 64 * 1024;

std::optional<fs::path> fileUnder(const fs::path& folder, const std::string& name) {
    fs::path relative = fs::path(name).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return std::nullopt;
    fs::path file = folder / relative;
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

}  // namespace

void addClipRoutes(httplib::Server& server, const fs::path& folder, Fault fault, StopSignal& stop) {
    server.Get("/vid_ftp/(.+)", [folder, fault, &stop](const httplib::Request& request,
                                                       httplib::Response& response) {
        if (fault == Fault::ClipSilent) {
            // Held until the service stops, without a byte of an answer.
            while (!stop.waitFor(3600)) {
            }
            return;
        }
        if (fault == Fault::Clip500) {
            response.status = 500;
            response.set_content("Internal Server Error", "text/plain");
            return;
        }
        auto file = fileUnder(folder, request.matches[1]);
        if (!file) {
            response.status = 404;
            return;
        }
        // Whole or from a byte on: a cut download may resume.
        response.set_header("Accept-Ranges", "bytes");
        std::size_t size = fs::file_size(*file);
        // ClipCut: the announced length stays whole; the bytes stop half way.
        std::size_t end = fault == Fault::ClipCut ? size / 2 : size;
        auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
        response.set_content_provider(
            size, "video/mp4",
            [in, end](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset >= end)
                    return false;
                std::vector<char> bytes(std::min({length, kChunk, end - offset}));
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return in->gcount() > 0 &&
                       sink.write(bytes.data(), static_cast<std::size_t>(in->gcount()));
            });
    });
}

}  // namespace demo
