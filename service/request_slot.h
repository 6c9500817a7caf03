#pragma once
// A screen's place for one running request and its answer buffer. Sending replaces
// the buffer and cancels the request still running; a header empties the buffer (a
// redirect starts the body over); the finished body is decoded once, at the end.

#include <memory>
#include <string>

#include "platform/scope.h"
#include "platform/url_connection.h"

namespace service {

class RequestSlot;

class RequestSlotClient {
  public:
    // `text` is the decoded answer; `connection` carries the request's tag.
    virtual void requestDidFinish(RequestSlot& slot, const std::string& text,
                                  platform::URLConnection& connection) = 0;
    virtual void requestDidFail(RequestSlot& slot, const platform::URLError& error,
                                platform::URLConnection& connection) = 0;
    // A chunk of the answer arrived (it is in the slot's buffer).
    virtual void requestDidReceiveData(RequestSlot&) {}

  protected:
    ~RequestSlotClient() = default;
};

class RequestSlot : private platform::URLConnectionDelegate {
  public:
    // The request ends when `scope` cancels all (its screen leaves the navigation stack)
    // or when the slot goes.
    RequestSlot(RequestSlotClient& client, platform::Scope& scope)
        : client_(client), cancelHook_(scope.addCancelHook([this] { cancel(); })) {}
    RequestSlot(const RequestSlot&) = delete;
    RequestSlot& operator=(const RequestSlot&) = delete;

    // Sends GET <base URL><pathAndQuery>, tagged with `tag` when given. Returns the full URL.
    std::string send(const std::string& pathAndQuery, std::string tag = {});
    // Cancels the running request; its events no longer arrive.
    void cancel();

    bool isRunning() const { return running_; }
    // The running or last finished request.
    platform::URLConnection* connection() const { return connection_.get(); }
    const std::string& buffer() const { return buffer_; }

  private:
    void connectionDidReceiveResponse(platform::URLConnection&,
                                      const platform::URLResponse&) override;
    void connectionDidReceiveData(platform::URLConnection&, std::string_view data) override;
    void connectionDidFailWithError(platform::URLConnection& connection,
                                    const platform::URLError& error) override;
    void connectionDidFinishLoading(platform::URLConnection& connection) override;

    RequestSlotClient& client_;
    std::unique_ptr<platform::URLConnection> connection_;
    std::string buffer_;
    bool running_ = false;
    platform::Scope::CancelHook cancelHook_;
};

}  // namespace service
