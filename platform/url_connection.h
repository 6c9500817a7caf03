#pragma once
// URL connections with the four delegate events, delivered on the main run loop.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct URLRequest {
    std::string url;
    double timeoutSeconds = 60.0;
};

struct URLResponse {
    int statusCode = 0;
    std::string url;
    long long expectedContentLength = -1;
    std::map<std::string, std::string> headers;
};

struct URLError {
    URLError() = default;
    URLError(int code, std::string localizedDescription)
        : code(code), localizedDescription(std::move(localizedDescription)) {}

    int code = 0;
    std::string localizedDescription;
    // The request's URL, the password masked: errors end up in logs.
    std::string failingURL;
};

class URLConnection;

class URLConnectionDelegate {
  public:
    virtual void connectionDidReceiveResponse(URLConnection& connection,
                                              const URLResponse& response) = 0;
    virtual void connectionDidReceiveData(URLConnection& connection, std::string_view data) = 0;
    virtual void connectionDidFailWithError(URLConnection& connection, const URLError& error) = 0;
    virtual void connectionDidFinishLoading(URLConnection& connection) = 0;

  protected:
    ~URLConnectionDelegate() = default;
};

// A running request. Destroying it cancels it; after `cancel` no event reaches the
// delegate. A delegate may destroy the connection from inside any of its events.
class URLConnection {
  public:
    virtual ~URLConnection() = default;
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    const URLRequest& request() const { return request_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool isCancelled() const { return delegate_ == nullptr; }

    void cancel() {
        if (delegate_ == nullptr)
            return;
        delegate_ = nullptr;
        stop();
    }

  protected:
    URLConnection(URLRequest request, URLConnectionDelegate& delegate)
        : request_(std::move(request)), delegate_(&delegate) {}

    // Runtimes stop their transfer here; called once, by cancel.
    virtual void stop() = 0;

    // Runtimes report their transfer's progress through these, on the main thread.
    // Each returns at once when the connection has been cancelled. A failure is handed on
    // with the failing URL filled in.
    void deliverResponse(const URLResponse& response);
    void deliverData(std::string_view data);
    void deliverFailure(const URLError& error);
    void deliverFinish();

  private:
    URLRequest request_;
    std::string tag_;
    URLConnectionDelegate* delegate_;
};

class Network {
  public:
    virtual ~Network() = default;
    // initWithRequest:delegate: the request starts at once; its events follow on the run loop.
    virtual std::unique_ptr<URLConnection> start(const URLRequest& request,
                                                 URLConnectionDelegate& delegate) = 0;
};

}  // namespace platform
