/*
 * A touch keeps a weak link to its window and holds its current, previous and starting locations
 * in window coordinates, converting them into a view's coordinates on request. It also hands out
 * the gesture recognizers that are still alive. TouchSet keeps touches in insertion order with no
 * duplicates, comparing them by pointer.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

// The previous and starting locations both begin at the first location.
Touch::Touch(int identifier, const std::shared_ptr<Window>& window, Point location, double timestamp)
    : identifier_(identifier), window_(window), location_(location), previous_(location), start_(location),
      timestamp_(timestamp) {}

Point Touch::convert(Point windowPoint, const View* view) const {
    auto window = window_.lock();
    // With no view, with the window already gone, or when the view is the window itself, the
    // window point is returned unchanged.
    if (!view || !window || view == window.get()) {
        return windowPoint;
    }
    return view->convertPointFromView(windowPoint, window.get());
}

Point Touch::locationInView(const View* view) const {
    return convert(location_, view);
}

Point Touch::previousLocationInView(const View* view) const {
    return convert(previous_, view);
}

std::vector<std::shared_ptr<GestureRecognizer>> Touch::gestureRecognizers() const {
    std::vector<std::shared_ptr<GestureRecognizer>> result;
    // Recognizers are held weakly, and any already destroyed are left out of the result.
    for (const auto& weak : recognizers_) {
        if (auto r = weak.lock()) {
            result.push_back(std::move(r));
        }
    }
    return result;
}

bool TouchSet::contains(const std::shared_ptr<Touch>& touch) const {
    return std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
}

void TouchSet::insert(const std::shared_ptr<Touch>& touch) {
    // A touch already in the set is not added again, so the order stays that of first insertion.
    if (!contains(touch)) {
        touches_.push_back(touch);
    }
}

void TouchSet::remove(const std::shared_ptr<Touch>& touch) {
    // Removing a touch that is not in the set changes nothing.
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
}

} // namespace platform
