/*
 * Builds the three alert screens' views, each a table or map screen from the shared widgets, sized
 * to `screen` and named by its identifier.
 */
#include "resources/layouts/alerts_layouts.h"

#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildAlertsList(Size screen) {
    return makeTableScreen(screen, "alertsTBVw");
}

std::shared_ptr<View> buildAlertDetails(Size screen) {
    return makeTableScreen(screen, "alrtDetailsTBVw");
}

std::shared_ptr<View> buildAlertMap(Size screen) {
    return makeMapScreen(screen, "alertMapView");
}

}  // namespace resources
