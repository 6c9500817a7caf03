#pragma once
// The main menu's way into the live stream: the stream request of its two streaming rows,
// the answer's device list, the choice of the device (the default one, the only one, or
// the one picked) and the hand-over to the stream screen. The menu owns one and forwards
// to it; it works through the menu's overlay, request slot and scope.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device.h"
#include "devices/device_choice.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/view_controller.h"
#include "service/messages.h"
#include "service/request_slot.h"
#include "service/xml_parser.h"

namespace streaming {

class StreamRequest {
  public:
    // The cams values of the two rows, sent and built into the request tag.
    static constexpr int kCamsSockets = 9;
    static constexpr int kCamsHTTP = 4;

    // `screen` shows the notice, pushes the stream screen and times the delays (its scope);
    // `HUD` and `urlConnection` are the screen's overlay and request slot.
    StreamRequest(platform::ui::ViewController& screen, service::ProgressOverlay& HUD,
                  service::RequestSlot& urlConnection);
    StreamRequest(const StreamRequest&) = delete;
    StreamRequest& operator=(const StreamRequest&) = delete;

    // Takes the screen's picker "devices_picker" (and the panel "devicesPickerPanel" around
    // it, when the layout has one) and hides it.
    void viewDidLoad();

    // The rows' handler: sends the stream request, tagged "Streaming Video <cams>". While a
    // stream screen waits to open (the only device's 3 s, the picked one's 0.1 s) a tap
    // only shows the notice "Please wait!", so a second screen never stacks on the first.
    void startStreaming(int cams);
    // The answer of a request with one of the two tags; `connection` may be absent. It opens
    // nothing when the menu is no longer on top.
    void parseStreamingVideoResponse(const std::string& text,
                                     const platform::URLConnection* connection);
    // devicesArr becomes one device per record, in order.
    void parseDataWithDict(const XMLResult& result);
    // Reloads and shows the device choice picker.
    void showDevicesListForstreaming();
    void openStreaming4VideoPageAfterAWhile(const std::string& serial);
    // HTTP mode, streaming type "4".
    void openStreamingPage4(const std::string& serial);
    // Pushes a stream screen for `serial`, which becomes the default device.
    void openStreamingPage(const std::string& serial, bool bSockets,
                           const std::string& streamingType);

    // The default device counts only with at least 11 characters.
    static bool isDefaultDeviceSet(const std::optional<std::string>& BBBK);

    // The devices of the last successful answer: the picker's rows.
    std::vector<std::shared_ptr<Device>> devicesArr;
    platform::ui::PickerView* devices_picker = nullptr;
    DeviceChoice& devicesChoice() { return choice_; }

  private:
    void deviceChosen(int row);
    // Opens the stream screen in HTTP mode for `serial` after `delay`; until then no new
    // request starts.
    void openLater(double delay, const std::string& serial);
    // The menu is the visible screen of its stack.
    bool isOnTop() const;

    platform::ui::ViewController& screen_;
    service::ProgressOverlay& HUD_;
    service::RequestSlot& urlConnection_;
    DeviceChoice choice_{devicesArr, [this](int row) { deviceChosen(row); }};
    bool openingPending_ = false;
};

}  // namespace streaming
