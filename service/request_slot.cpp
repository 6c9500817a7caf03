/*
 * Runs one URL connection at a time for a RequestSlotClient, collecting the body in buffer_ and
 * handing it over decoded when loading finishes.
 */
#include "service/request_slot.h"

#include "platform/environment.h"
#include "service/answer_text.h"
#include "service/service_settings.h"

namespace service {

std::string RequestSlot::send(const std::string& pathAndQuery, std::string tag) {
    buffer_.clear();
    std::string url = requestURL(pathAndQuery);
    // Cancel comes before the start: assigning connection_ would otherwise destroy the old
    // connection while it still runs, and cancelling afterwards would drop the new one.
    cancel();
    connection_ = platform::env().network->start(platform::URLRequest{url}, *this);
    if (!tag.empty())
        connection_->setTag(std::move(tag));
    running_ = true;
    return url;
}

void RequestSlot::cancel() {
    if (connection_)
        connection_->cancel();
    connection_.reset();
    running_ = false;
}

void RequestSlot::connectionDidReceiveResponse(platform::URLConnection&,
                                               const platform::URLResponse&) {
    buffer_.clear();
}

void RequestSlot::connectionDidReceiveData(platform::URLConnection&, std::string_view data) {
    buffer_.append(data);
    // The client is told after the chunk is appended, so buffer() already holds it.
    client_.requestDidReceiveData(*this);
}

// The client may send again from inside these, replacing (and destroying) `connection`.
void RequestSlot::connectionDidFailWithError(platform::URLConnection& connection,
                                             const platform::URLError& error) {
    // running_ is cleared before the client hears, so a send from inside the callback sets it true
    // again and it stays true.
    running_ = false;
    client_.requestDidFail(*this, error, connection);
}

void RequestSlot::connectionDidFinishLoading(platform::URLConnection& connection) {
    running_ = false;
    client_.requestDidFinish(*this, decodeAnswer(buffer_), connection);
}

}  // namespace service
