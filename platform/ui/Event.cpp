/*
 * Picks out the event's touches by owner: those whose view is the given view, and those that list
 * the given recognizer among their gesture recognizers. Both are compared by pointer.
 */
#include "platform/ui/Event.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace platform {

TouchSet Event::touchesForView(const View* view) const {
    TouchSet result;
    for (const auto& touch : all_) {
        if (touch->view().get() == view) {
            result.insert(touch);
        }
    }
    return result;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const {
    TouchSet result;
    for (const auto& touch : all_) {
        for (const auto& r : touch->gestureRecognizers()) {
            if (r.get() == recognizer) {
                result.insert(touch);
            }
        }
    }
    return result;
}

} // namespace platform
