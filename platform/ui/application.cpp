/*
 * Tracks the one current application object, starts the launch through its delegate and answers
 * which interface orientations are allowed, each orientation mapping to its own mask bit.
 */
#include "platform/ui/application.h"

namespace platform::ui {
namespace {
Application* sharedApplication = nullptr;
}

int orientationMask(InterfaceOrientation orientation) {
    switch (orientation) {
        case InterfaceOrientation::Portrait:
            return kOrientationMaskPortrait;
        case InterfaceOrientation::PortraitUpsideDown:
            return kOrientationMaskPortraitUpsideDown;
        case InterfaceOrientation::LandscapeLeft:
            return kOrientationMaskLandscapeLeft;
        case InterfaceOrientation::LandscapeRight:
            return kOrientationMaskLandscapeRight;
    }
    return 0;
}

Application::Application(std::unique_ptr<ApplicationDelegate> delegate)
    : delegate_(std::move(delegate)) {
    sharedApplication = this;
}

Application::~Application() {
    // Clears the shared pointer only if no later Application has replaced it.
    if (sharedApplication == this)
        sharedApplication = nullptr;
}

Application* Application::shared() {
    return sharedApplication;
}

bool Application::launch(const LaunchOptions& options) {
    return delegate_->applicationDidFinishLaunchingWithOptions(options);
}

int Application::supportedInterfaceOrientations() {
    if (Window* window = this->window()) {
        if (auto answer = delegate_->applicationSupportedInterfaceOrientationsForWindow(*window)) {
            return *answer;
        }
    }
    // Reached when there is no window or the delegate declines; 26 is Portrait 2, LandscapeLeft 16
    // and LandscapeRight 8 together, leaving out upside down 4.
    return kOrientationMaskAllButUpsideDown;
}

}  // namespace platform::ui
