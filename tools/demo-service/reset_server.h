#pragma once
// The HttpReset mode's server: it reads each request and resets the connection instead of
// answering. Its request lines still reach the access log.

#include <httplib.h>

#include "tools/demo-service/access_log.h"

namespace demo {

class ResetServer : public httplib::Server {
  public:
    explicit ResetServer(AccessLog& log) : log_(log) {}

  private:
    bool process_and_close_socket(socket_t sock) override;

    AccessLog& log_;
};

}  // namespace demo
