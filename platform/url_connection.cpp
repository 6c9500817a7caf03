#include "platform/url_connection.h"

#include "platform/url_masking.h"

namespace platform {

// The delegate may destroy this connection inside its event, so nothing here touches
// a member after the call. A finish or failure ends the connection for good.

void URLConnection::deliverResponse(const URLResponse& response) {
    if (delegate_)
        delegate_->connectionDidReceiveResponse(*this, response);
}

void URLConnection::deliverData(std::string_view data) {
    if (delegate_)
        delegate_->connectionDidReceiveData(*this, data);
}

void URLConnection::deliverFailure(const URLError& error) {
    if (!delegate_)
        return;
    URLError failure = error;
    failure.failingURL = maskPassword(request_.url);
    URLConnectionDelegate* delegate = delegate_;
    delegate_ = nullptr;
    delegate->connectionDidFailWithError(*this, failure);
}

void URLConnection::deliverFinish() {
    if (!delegate_)
        return;
    URLConnectionDelegate* delegate = delegate_;
    delegate_ = nullptr;
    delegate->connectionDidFinishLoading(*this);
}

}  // namespace platform
