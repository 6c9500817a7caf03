#include "devices/i_map_view_controller.h"

#include <utility>
#include <vector>

#include "devices/device_pin.h"
#include "devices/route_length.h"
#include "devices/route_lookup.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "service/endpoints.h"
#include "service/messages.h"
#include "service/request_slot.h"
#include "service/service_settings.h"
#include "service/status_words.h"
#include "service/url_masking.h"
#include "service/xml_parser.h"
#include "session/session_record.h"

using namespace platform::ui;

namespace {

const char* const kNoRouteNotice = "No route found";

}  // namespace

// The location request of one map screen, with the record it updates. It keeps itself
// alive while its request runs, so an answer that comes after the user left the screen
// still updates the record the list shows; the map work goes to the screen only while the
// screen exists.
class DeviceLocationRequest final : public service::RequestSlotClient,
                                    public std::enable_shared_from_this<DeviceLocationRequest> {
  public:
    DeviceLocationRequest(std::shared_ptr<Device> device,
                          std::weak_ptr<platform::ui::ViewController> screen)
        : device_(std::move(device)), screen_(std::move(screen)) {}

    // Abandons a request still in flight.
    void send() {
        auto* record = SessionRecord::current();
        const std::string path =
            service::endpoints::locateDevice(record->credentials(), device_->deviceId.value_or(""));
        service::logRequestURL("Device Location WS: %@", service::requestURL(path));
        slot_.send(path);
        self_ = shared_from_this();
    }

  private:
    void requestDidFinish(service::RequestSlot&, const std::string& text,
                          platform::URLConnection&) override {
        releaseWhenIdle();
        switch (service::successOrError(text)) {
            case service::Status::Success: {
                XMLResult result = XMLParser().parseXML(text, "device");
                // An accepted answer without a device has nothing to apply.
                if (result.values.empty())
                    return;
                device_->readForMap(result.values.front());
                if (auto screen = this->screen())
                    screen->deviceLocationDidChange();
                break;
            }
            case service::Status::Error:
                if (auto screen = this->screen())
                    screen->deviceLocationAnswerWasError();
                break;
            default:
                break;
        }
    }

    void requestDidFail(service::RequestSlot&, const platform::URLError&,
                        platform::URLConnection&) override {
        releaseWhenIdle();
        platform::log("error");
    }

    std::shared_ptr<iMapViewController> screen() const {
        return std::static_pointer_cast<iMapViewController>(screen_.lock());
    }

    // Lets go of itself at the next turn, not from inside its own slot's event; a request
    // sent meanwhile keeps it.
    void releaseWhenIdle() {
        platform::env().runLoop->schedule(0, [weak = weak_from_this()] {
            if (auto request = weak.lock(); request && !request->slot_.isRunning())
                request->self_.reset();
        });
    }

    std::shared_ptr<Device> device_;
    std::weak_ptr<platform::ui::ViewController> screen_;
    std::shared_ptr<DeviceLocationRequest> self_;
    // Its own scope: the screen's ends at the pop, and this request must not.
    platform::Scope scope_;
    service::RequestSlot slot_{*this, scope_};
};

iMapViewController::iMapViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

iMapViewController::~iMapViewController() = default;

void iMapViewController::viewDidLoad() {
    devicesMapview = view().find<MapView>("devicesMapview");
    routeLengthLbl = view().find<Label>("routeLengthLbl");
    if (!selectedDevice)
        selectedDevice = std::make_shared<Device>();
    locationRequest_ = std::make_shared<DeviceLocationRequest>(selectedDevice, weak_from_this());

    refreshBBtn = std::make_shared<BarButtonItem>(BarButtonSystemItem::Refresh,
                                                  [this] { callWSForDeviceLocation(); });
    refreshBBtn->identifier = "refreshBBtn";
    routeBBtn = std::make_shared<BarButtonItem>("R", BarButtonItemStyle::Bordered,
                                                [this] { drawDeviceroutemMap(); });
    routeBBtn->identifier = "routeBBtn";
    navigationItem().setRightBarButtonItems({BarButtonItem::fixedSpace(), refreshBBtn,
                                             BarButtonItem::fixedSpace(), routeBBtn,
                                             BarButtonItem::fixedSpace()});

    // The map asks for an annotation's view as the annotation is added, so the delegate
    // must be in place before the first pin, or the pin would get no callout.
    devicesMapview->setDelegate(this);
    refreshDevicesMap();
    callWSForDeviceLocation();
    devicesMapview->setShowsUserLocation(true);
    setTitle(selectedDevice->title.value_or(""));
}

void iMapViewController::viewWillAppear(bool) {
    autoUpdateTimer.screenAppears();
}

void iMapViewController::viewDidDisappear(bool) {
    autoUpdateTimer.screenLeft();
}

void iMapViewController::callWSForDeviceLocation() {
    locationRequest_->send();
}

void iMapViewController::deviceLocationDidChange() {
    refreshDevicesMap();
    autoUpdateTimer.answerArrived([this] { startAutoUpdateTimer(); });
}

void iMapViewController::deviceLocationAnswerWasError() {
    if (!autoUpdateTimer.hasLeft())
        service::showAlert("Error", "something went wrong");
}

void iMapViewController::refreshDevicesMap() {
    auto pin = std::make_shared<iDeviceAdressAnnotation>(selectedDevice->position());
    pin->mTitle = selectedDevice->title.value_or("");
    pin->mSubTitle = selectedDevice->serialNo.value_or("");
    pin->mlastSeen = selectedDevice->lastSeen;
    pin->mlastFix = selectedDevice->lastFix;
    showDevicePin(*devicesMapview, addAnnotation, pin);
    addAnnotation = pin;
    refreshBBtn->setEnabled(true);
    routeBBtn->setEnabled(true);
}

void iMapViewController::startAutoUpdateTimer() {
    autoUpdateTimer.startIfOn(SessionRecord::current()->isAutoUpdate, [this] { updateMap(); });
    refreshBBtn->setEnabled(true);
}

void iMapViewController::updateMap() {
    refreshBBtn->setEnabled(false);
    routeBBtn->setEnabled(false);
    callWSForDeviceLocation();
}

void iMapViewController::drawDeviceroutemMap() {
    if (polyLineannotation || routeWorker_)
        return;
    const Brand& brand = SessionRecord::current()->brand();
    const Coordinate2D start = selectedDevice->position();
    const Coordinate2D end{brand.routeDestinationLatitude, brand.routeDestinationLongitude};
    // The fetch blocks, so it runs as a worker; the screen's scope cancels it at the pop,
    // and then its points are never posted.
    routeWorker_ = scope().startWorker(
        [this, base = brand.directionsBaseURL, start, end](platform::WorkerContext& job) {
            auto points = calculateRoutesFrom(job, base, start, end);
            const double metres = routeLengthMetres(points);
            job.post([this, points = std::move(points), metres] {
                routeWorker_.reset();
                // Nothing is placed without a route, so "R" may try again.
                if (points.empty()) {
                    service::showNotice(view(), kNoRouteNotice);
                    return;
                }
                polyLineannotation = std::make_shared<RouteAnnotation>(points);
                devicesMapview->addAnnotation(polyLineannotation);
                routeLengthLbl->setText(routeLengthText(metres));
                routeLengthLbl->setHidden(false);
            });
        });
}

std::shared_ptr<AnnotationView> iMapViewController::mapViewViewForAnnotation(
    MapView& mapView, Annotation& annotation) {
    if (dynamic_cast<UserLocation*>(&annotation) != nullptr)
        return nullptr;
    if (polyLineannotation && &annotation == polyLineannotation.get())
        return std::make_shared<RouteAnnotationView>(polyLineannotation);
    annView = devicePinView(mapView);
    return annView;
}
