#pragma once
// A touch event: every touch currently down in the window, with the time of
// the change that produced the event.

#include "platform/ui/Touch.h"

namespace platform {

class Event {
public:
    Event(TouchSet allTouches, double timestamp) : all_(std::move(allTouches)), timestamp_(timestamp) {}

    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return all_; }
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

private:
    TouchSet all_;
    double timestamp_;
};

} // namespace platform
