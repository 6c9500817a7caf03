/*
 * Keeps a map's model: the visible region, the placed annotations paired with their views, the
 * user-location annotation's view, one selection and a pool of removed views for reuse. A view
 * points back at its map so that its changes redraw it; the map clears that pointer when the view
 * leaves or when the map is destroyed. The userDid methods turn user actions into calls to
 * setRegion, selectAnnotation and deselectAnnotation.
 */
#include "platform/ui/map_view.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

RouteAnnotation::RouteAnnotation(std::vector<Coordinate2D> points) : points_(std::move(points)) {
    // An empty route keeps the default centre.
    if (points_.empty())
        return;
    auto [south, north] = std::minmax_element(
        points_.begin(), points_.end(),
        [](const Coordinate2D& a, const Coordinate2D& b) { return a.latitude < b.latitude; });
    auto [west, east] = std::minmax_element(
        points_.begin(), points_.end(),
        [](const Coordinate2D& a, const Coordinate2D& b) { return a.longitude < b.longitude; });
    // The centre is the middle of the bounding box, not the mean: points at latitudes 10, 30 and
    // 20 and longitudes 20, 40 and 0 give (20, 20).
    centre_ = {(south->latitude + north->latitude) / 2, (west->longitude + east->longitude) / 2};
}

AnnotationView::AnnotationView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

void AnnotationView::changed() {
    if (map_ != nullptr)
        map_->setNeedsDisplay();
}

void AnnotationView::setAnnotation(std::shared_ptr<Annotation> annotation) {
    annotation_ = std::move(annotation);
    changed();
}

void AnnotationView::setCanShowCallout(bool can) {
    if (storeIfChanged(canShowCallout_, can))
        changed();
}

void AnnotationView::setCalloutOffset(Point offset) {
    if (storeIfChanged(calloutOffset_, offset))
        changed();
}

void AnnotationView::setSelected(bool selected, bool) {
    if (storeIfChanged(selected_, selected))
        changed();
}

void PinAnnotationView::setPinColor(PinColor color) {
    if (storeIfChanged(pinColor_, color))
        changed();
}

void PinAnnotationView::setAnimatesDrop(bool animates) {
    if (storeIfChanged(animatesDrop_, animates))
        changed();
}

RouteAnnotationView::RouteAnnotationView(std::shared_ptr<Annotation> annotation) {
    setAnnotation(std::move(annotation));
}

const RouteAnnotation* RouteAnnotationView::route() const {
    return dynamic_cast<const RouteAnnotation*>(annotation());
}

MapView::~MapView() {
    // Views held elsewhere may outlive the map; clearing each back-pointer keeps their later
    // changes from calling into it.
    for (auto& placed : placed_)
        placed.view->map_ = nullptr;
    if (userLocationView_)
        userLocationView_->map_ = nullptr;
}

void MapView::setRegion(CoordinateRegion region, bool animated) {
    // Spans are held between a small positive minimum and the whole globe. A non-finite centre
    // becomes 0, latitude is held to ±85 and longitude wraps into [-180, 180], so 190 becomes
    // -170.
    region.span.latitudeDelta = std::clamp(region.span.latitudeDelta, 1e-7, 180.0);
    region.span.longitudeDelta = std::clamp(region.span.longitudeDelta, 1e-7, 360.0);
    if (!std::isfinite(region.center.latitude))
        region.center.latitude = 0;
    if (!std::isfinite(region.center.longitude))
        region.center.longitude = 0;
    region.center.latitude = std::clamp(region.center.latitude, -85.0, 85.0);
    region.center.longitude = std::remainder(region.center.longitude, 360.0);
    // Recorded, and reported to the delegate, on every call, even when the clamped region equals
    // the stored one.
    regionAnimated_ = animated;
    if (storeIfChanged(region_, region))
        setNeedsDisplay();
    if (delegate_ != nullptr)
        delegate_->mapViewRegionDidChangeAnimated(*this, animated);
}

void MapView::setShowsUserLocation(bool shows) {
    if (!storeIfChanged(showsUserLocation_, shows))
        return;
    if (shows) {
        userLocationView_ = makeView(userLocation_);
    } else {
        if (selected_ == userLocation_.get())
            selected_ = nullptr;
        userLocationView_->map_ = nullptr;
        userLocationView_.reset();
    }
    setNeedsDisplay();
}

void MapView::setUserLocationCoordinate(std::optional<Coordinate2D> coordinate) {
    // The coordinate is kept while the user location is hidden; a redraw is needed only while it
    // is shown.
    if (storeIfChanged(userLocation_->coordinate_, coordinate) && showsUserLocation_)
        setNeedsDisplay();
}

std::shared_ptr<AnnotationView> MapView::makeView(const std::shared_ptr<Annotation>& annotation) {
    std::shared_ptr<AnnotationView> view;
    // The delegate may return a view, perhaps one taken from the reuse pool, or nothing, in which
    // case a plain view is made.
    if (delegate_ != nullptr)
        view = delegate_->mapViewViewForAnnotation(*this, *annotation);
    if (!view)
        view = std::make_shared<AnnotationView>();
    if (view->annotation() != annotation.get())
        view->annotation_ = annotation;
    adopt(*view);
    return view;
}

void MapView::adopt(AnnotationView& view) {
    view.map_ = this;
    // A reused view leaves the pool once it shows an annotation again.
    std::erase_if(reusable_, [&](const auto& pooled) { return pooled.get() == &view; });
}

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation) {
    // A null annotation, or one that already has a view (including the user location while it is
    // shown), is ignored, so an annotation is placed at most once.
    if (!annotation || viewForAnnotation(*annotation) != nullptr)
        return;
    // The view is asked for before the annotation counts as placed, as a delegate expects.
    auto view = makeView(annotation);
    placed_.push_back({std::move(annotation), std::move(view)});
    setNeedsDisplay();
}

void MapView::removeAnnotation(const Annotation& annotation) {
    auto it = std::find_if(placed_.begin(), placed_.end(),
                           [&](const Placed& p) { return p.annotation.get() == &annotation; });
    if (it == placed_.end())
        return;
    if (selected_ == &annotation)
        selected_ = nullptr;
    // The view is taken out before its entry is erased. Its selection is reset directly and its
    // back-pointer cleared, since it no longer belongs to this map.
    auto view = std::move(it->view);
    placed_.erase(it);
    view->selected_ = false;
    view->map_ = nullptr;
    // Only views with a reuse identifier go to the pool, where dequeue can find them; the map
    // keeps no hold on the others.
    if (!view->reuseIdentifier().empty())
        reusable_.push_back(std::move(view));
    setNeedsDisplay();
}

std::vector<std::shared_ptr<Annotation>> MapView::annotations() const {
    std::vector<std::shared_ptr<Annotation>> all;
    all.reserve(placed_.size());
    for (const auto& placed : placed_)
        all.push_back(placed.annotation);
    return all;
}

AnnotationView* MapView::viewForAnnotation(const Annotation& annotation) const {
    if (&annotation == userLocation_.get())
        return userLocationView_.get();
    for (const auto& placed : placed_)
        if (placed.annotation.get() == &annotation)
            return placed.view.get();
    return nullptr;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
    auto it = std::find_if(reusable_.begin(), reusable_.end(),
                           [&](const auto& view) { return view->reuseIdentifier() == identifier; });
    // Returns the first pooled view with that identifier; it stays in the pool until adopt() takes
    // it out.
    return it == reusable_.end() ? nullptr : *it;
}

void MapView::selectAnnotation(const Annotation& annotation, bool animated) {
    AnnotationView* view = viewForAnnotation(annotation);
    if (view == nullptr)
        return;
    if (selected_ != nullptr && selected_ != &annotation)
        deselectAnnotation(*selected_, animated);
    selected_ = const_cast<Annotation*>(&annotation);
    view->setSelected(true, animated);
    setNeedsDisplay();
}

void MapView::deselectAnnotation(const Annotation& annotation, bool animated) {
    if (selected_ != &annotation)
        return;
    selected_ = nullptr;
    if (AnnotationView* view = viewForAnnotation(annotation))
        view->setSelected(false, animated);
    setNeedsDisplay();
}

Annotation* MapView::calloutAnnotation() const {
    if (selected_ == nullptr)
        return nullptr;
    AnnotationView* view = viewForAnnotation(*selected_);
    // A callout needs a selection whose view allows one and whose annotation has a non-empty
    // title.
    if (view == nullptr || !view->canShowCallout() || selected_->title().empty())
        return nullptr;
    return selected_;
}

int MapView::pinCount() const {
    return static_cast<int>(std::count_if(placed_.begin(), placed_.end(), [](const Placed& p) {
        // Every placed annotation that is not a route counts as a pin.
        return dynamic_cast<const RouteAnnotation*>(p.annotation.get()) == nullptr;
    }));
}

int MapView::routePointCount() const {
    int points = 0;
    for (const auto& placed : placed_)
        if (const auto* route = dynamic_cast<const RouteAnnotation*>(placed.annotation.get()))
            points += static_cast<int>(route->points().size());
    // The points of all routes added together: routes of 3 and 5 points give 8.
    return points;
}

void MapView::userDidChangeRegion(CoordinateRegion region) {
    // A change the user makes goes through the same clamping and delegate call, always as not
    // animated.
    setRegion(region, false);
}

void MapView::userDidTapAnnotation(const Annotation& annotation) {
    selectAnnotation(annotation, true);
}

void MapView::userDidTapMap() {
    if (selected_ != nullptr)
        deselectAnnotation(*selected_, true);
}

}  // namespace platform::ui
