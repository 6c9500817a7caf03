#pragma once
// A map of the UI model: the region it shows, the annotations on it with the views the
// delegate chose for them, which annotation is selected (its callout open), and the
// user's own position when it is shown and known. Runtimes draw it (tiles, pins, callouts,
// route lines) and report the user's pans and zooms back as a new region.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace platform::ui {

// Degrees of latitude and longitude.
struct Coordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate2D&) const = default;
};

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate2D center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

// Something placed on the map at a coordinate; its texts fill the callout.
class Annotation {
  public:
    virtual ~Annotation() = default;
    virtual Coordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

// The user's own position: on the map while the map shows it, drawn only once known.
class UserLocation : public Annotation {
  public:
    Coordinate2D coordinate() const override { return coordinate_.value_or(Coordinate2D{}); }
    std::string title() const override { return "Current Location"; }
    bool isKnown() const { return coordinate_.has_value(); }

  private:
    friend class MapView;
    std::optional<Coordinate2D> coordinate_;
};

// A line through map positions in order (the driving route): an annotation whose view
// draws the line, keeping to the map as it pans and zooms.
class RouteAnnotation : public Annotation {
  public:
    explicit RouteAnnotation(std::vector<Coordinate2D> points);
    const std::vector<Coordinate2D>& points() const { return points_; }
    // The middle of the points' bounds; (0, 0) for no points.
    Coordinate2D coordinate() const override { return centre_; }

  private:
    std::vector<Coordinate2D> points_;
    Coordinate2D centre_;
};

class MapView;

// What the map shows for one annotation. The base view is the platform's default mark
// (a red pin for annotations, the blue dot for the user's position).
class AnnotationView {
  public:
    explicit AnnotationView(std::string reuseIdentifier = {});
    virtual ~AnnotationView() = default;
    AnnotationView(const AnnotationView&) = delete;
    AnnotationView& operator=(const AnnotationView&) = delete;

    virtual const char* kind() const { return "annotation"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    Annotation* annotation() const { return annotation_.get(); }
    void setAnnotation(std::shared_ptr<Annotation> annotation);

    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool can);
    // Moves the callout from its place above the mark, in points.
    Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(Point offset);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);

  protected:
    // Marks the map that shows this view changed.
    void changed();

  private:
    friend class MapView;
    std::string reuseIdentifier_;
    std::shared_ptr<Annotation> annotation_;
    bool canShowCallout_ = false;
    Point calloutOffset_;
    bool selected_ = false;
    MapView* map_ = nullptr;
};

enum class PinColor { Red, Green, Purple };

class PinAnnotationView : public AnnotationView {
  public:
    using AnnotationView::AnnotationView;
    const char* kind() const override { return "pin"; }
    PinColor pinColor() const { return pinColor_; }
    void setPinColor(PinColor color);
    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool animates);

  private:
    PinColor pinColor_ = PinColor::Red;
    bool animatesDrop_ = false;
};

// Draws its RouteAnnotation's line: blue, 4 points wide, at half opacity.
class RouteAnnotationView : public AnnotationView {
  public:
    explicit RouteAnnotationView(std::shared_ptr<Annotation> annotation);
    const char* kind() const override { return "route"; }
    const RouteAnnotation* route() const;
    const Color& lineColor() const { return lineColor_; }
    double lineWidth() const { return lineWidth_; }
    double alpha() const { return alpha_; }

  private:
    Color lineColor_ = Color::rgb(0, 0, 255);
    double lineWidth_ = 4;
    double alpha_ = 0.5;
};

class MapViewDelegate {
  public:
    // The view for `annotation`; nullptr leaves the platform's default view.
    virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView&, Annotation&) {
        return nullptr;
    }
    virtual void mapViewRegionDidChangeAnimated(MapView&, bool /*animated*/) {}

  protected:
    ~MapViewDelegate() = default;
};

class MapView : public View {
  public:
    using View::View;
    ~MapView() override;
    const char* kind() const override { return "map"; }

    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }
    MapViewDelegate* delegate() const { return delegate_; }

    const CoordinateRegion& region() const { return region_; }
    // Spans are kept within (0, 180] by (0, 360]; a centre's latitude within -85..85, its
    // longitude wrapped into -180..180. `animated` is the runtime's to honour.
    void setRegion(CoordinateRegion region, bool animated);
    bool lastRegionChangeAnimated() const { return regionAnimated_; }

    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }

    // Annotations in the order they were added; each gets its view as it is added.
    void addAnnotation(std::shared_ptr<Annotation> annotation);
    void removeAnnotation(const Annotation& annotation);
    std::vector<std::shared_ptr<Annotation>> annotations() const;
    // The view the map holds for `annotation` (the user's position included), or nullptr
    // when it is not on the map.
    AnnotationView* viewForAnnotation(const Annotation& annotation) const;
    // A view of a removed annotation, kept for reuse under its identifier, or nullptr.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationViewWithIdentifier(
        const std::string& identifier);

    // One annotation at a time is selected; its view shows its callout when it can.
    void selectAnnotation(const Annotation& annotation, bool animated);
    void deselectAnnotation(const Annotation& annotation, bool animated);
    Annotation* selectedAnnotation() const { return selected_; }
    // The selected annotation when its view shows a callout, else nullptr.
    Annotation* calloutAnnotation() const;

    // Counts for dumps: annotations drawn as marks (not the user's position, not routes),
    // and the points of the routes on the map.
    int pinCount() const;
    int routePointCount() const;

    // The runtime's reports. A user's pan or zoom moves the region and tells the
    // delegate; a tap on a mark selects its annotation, a tap elsewhere deselects.
    void userDidChangeRegion(CoordinateRegion region);
    void userDidTapAnnotation(const Annotation& annotation);
    void userDidTapMap();
    // The platform learnt (or lost) where the user is.
    void setUserLocationCoordinate(std::optional<Coordinate2D> coordinate);

  private:
    friend class AnnotationView;
    struct Placed {
        std::shared_ptr<Annotation> annotation;
        std::shared_ptr<AnnotationView> view;
    };
    std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<Annotation>& annotation);
    void adopt(AnnotationView& view);

    MapViewDelegate* delegate_ = nullptr;
    CoordinateRegion region_{{0, 0}, {180, 360}};
    bool regionAnimated_ = false;
    bool showsUserLocation_ = false;
    std::shared_ptr<UserLocation> userLocation_ = std::make_shared<UserLocation>();
    std::shared_ptr<AnnotationView> userLocationView_;
    std::vector<Placed> placed_;
    std::vector<std::shared_ptr<AnnotationView>> reusable_;
    Annotation* selected_ = nullptr;
};

}  // namespace platform::ui
