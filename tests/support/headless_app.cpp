/*
 * Runs the app on a headless runtime. The constructor registers the layouts and points the service
 * at the brand's base URL. launch() builds a fresh delegate and application, starts it, and moves
 * the clock on 2 seconds. relaunch() destroys the application before restarting the runtime over
 * the same stores, then launches again.
 */
#include "tests/support/headless_app.h"

#include "resources/layouts/layouts.h"
#include "service/service_settings.h"

namespace testing_support {

HeadlessApp::HeadlessApp(Brand brand, platform::headless::RuntimeOptions options)
    : runtime(options), brand_(std::move(brand)) {
    resources::registerLayouts();
    service::setBaseURL(brand_.serviceBaseURL);
}

HeadlessApp::~HeadlessApp() {
    application_.reset();
}

void HeadlessApp::rememberSignIn(const std::string& user, const std::string& password) {
    runtime.network().reply("verifyUsername.php",
                            platform::headless::ScriptedNetwork::Reply{.body = "success"});
    runtime.settings().setBool("isAutoLogin", true);
    runtime.settings().setString("loggedUserName", user);
    runtime.secureStore().write("loggedPassword", password);
}

void HeadlessApp::launch() {
    auto delegate = std::make_unique<AppDelegate>(brand_);
    // The raw pointer is taken before the unique_ptr is moved away, because get() on the
    // moved-from pointer would give null.
    delegate_ = delegate.get();
    application_ = std::make_unique<platform::ui::Application>(std::move(delegate));
    application_->launch();
    runtime.advance(2.0);
}

void HeadlessApp::relaunch() {
    application_.reset();
    delegate_ = nullptr;
    runtime.relaunch();
    launch();
}

platform::ui::ViewController* HeadlessApp::visibleScreen() const {
    // This needs launch() to have run first, since delegate_ is dereferenced unchecked; only a
    // missing window yields null.
    return delegate_->window() ? delegate_->window()->visibleViewController() : nullptr;
}

}  // namespace testing_support
