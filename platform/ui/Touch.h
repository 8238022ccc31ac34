#pragma once
// One finger on the screen, from touch-down to lift-off. The same Touch object
// travels through every phase, so holders may compare touches by identity.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    Touch(int identifier, const std::shared_ptr<Window>& window, Point location, double timestamp);

    // The host's id of the finger (unique among the touches down at one time).
    int identifier() const { return identifier_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }

    // Locations in the coordinates of `view`; null means window coordinates.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInView(const std::shared_ptr<View>& view) const { return locationInView(view.get()); }
    Point previousLocationInView(const std::shared_ptr<View>& view) const {
        return previousLocationInView(view.get());
    }
    Point windowLocation() const { return location_; }

    // The recognisers that see this touch (on its view and its ancestors).
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

private:
    friend class TouchDispatcher;

    Point convert(Point windowPoint, const View* view) const;

    int identifier_;
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    Point location_;
    Point previous_;
    Point start_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    bool movedFar_ = false;         // left the tap radius: no longer a tap
    bool deliveredToView_ = false;  // the view has had touchesBegan
    bool finishedForView_ = false;  // ... and touchesEnded or touchesCancelled
    bool cancelledForView_ = false; // a recogniser took it: the view gets no more
    bool ignored_ = false;          // not for any view (exclusive or single-touch view busy)
    bool heldBegan_ = false;        // touchesBegan waits for a delaying recogniser
    bool heldEnd_ = false;          // touchesEnded waits for a delaying recogniser
};

// An unordered set of touches as handed to touch handlers.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<std::shared_ptr<Touch>> touches) : touches_(std::move(touches)) {}

    std::shared_ptr<Touch> anyObject() const { return touches_.empty() ? nullptr : touches_.front(); }
    std::size_t size() const { return touches_.size(); }
    std::size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    bool contains(const std::shared_ptr<Touch>& touch) const;
    void insert(const std::shared_ptr<Touch>& touch);
    void remove(const std::shared_ptr<Touch>& touch);

    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }
    const std::vector<std::shared_ptr<Touch>>& all() const { return touches_; }

private:
    std::vector<std::shared_ptr<Touch>> touches_;
};

} // namespace platform
