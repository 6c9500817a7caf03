#pragma once
// Where the web service lives: the brand's base URL, or the one given on the command line.

#include <string>

namespace service {

// "http://<host>/" — every endpoint path is relative to it.
const std::string& baseURL();
void setBaseURL(std::string url);

// The base URL followed by the path and query of a request.
std::string requestURL(const std::string& pathAndQuery);

// Where recorded clips lie on the service: the base URL followed by "vid_ftp/".
std::string videoFolderURL();

}  // namespace service
