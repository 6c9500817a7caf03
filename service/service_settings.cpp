/*
 * Keeps the service base URL in a function-local static, written by setBaseURL and read by the URL
 * builders.
 */
#include "service/service_settings.h"

namespace service {
namespace {
std::string& storedBaseURL() {
    static std::string url;
    return url;
}
}  // namespace

const std::string& baseURL() {
    return storedBaseURL();
}

void setBaseURL(std::string url) {
    if (!url.empty() && url.back() != '/')
        url += '/';
    storedBaseURL() = std::move(url);
}

std::string requestURL(const std::string& pathAndQuery) {
    return baseURL() + pathAndQuery;
}

std::string videoFolderURL() {
    return baseURL() + "vid_ftp/";
}

}  // namespace service
