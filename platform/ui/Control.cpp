/*
 * Tracks one touch at a time and dispatches control events. The touch handlers keep highlighted in
 * step with whether that touch lies within the slop-widened bounds. They pass event bitmasks to
 * sendActionsForControlEvents, which calls each stored action whose mask shares a bit. The state
 * setters call stateDidChange only on a real change.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Event.h"

namespace platform {

Control::Control(const Rect& frame) : View(frame) {}

void Control::addAction(Action action, unsigned events) {
    // An empty function or a zero mask could never fire, so it is not stored.
    if (action && events) {
        actions_.push_back({std::move(action), events});
    }
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Keeps the control alive while actions run, in case one drops its last owner. Iterating a
    // copy lets actions add or remove targets during dispatch.
    auto keepAlive = weak_from_this().lock();
    for (const auto& entry : std::vector<Entry>(actions_)) {
        if (entry.events & events) {
            entry.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Disabling also drops the highlight, with a single stateDidChange for both changes.
    if (!enabled) {
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        stateDidChange();
    }
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        stateDidChange();
    }
}

unsigned Control::state() const {
    // Flags combine: disabled and selected give 2|4 = 6.
    unsigned s = ControlStateNormal;
    if (highlighted_) {
        s |= ControlStateHighlighted;
    }
    if (!enabled_) {
        s |= ControlStateDisabled;
    }
    if (selected_) {
        s |= ControlStateSelected;
    }
    return s;
}

std::shared_ptr<View> Control::hitTest(Point point, const Event* event) {
    if (!enabled_) {
        return nullptr;
    }
    return View::hitTest(point, event);
}

bool Control::isInsideForTracking(Point p) const {
    // A negative inset grows the bounds. A 100×44 control counts x from −70 to 170 and y from −70
    // to 114 as inside.
    return bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
    // Only the first touch is followed; other touches are ignored until it ends or is cancelled.
    if (tracking_ || !enabled_) {
        return;
    }
    trackedTouch_ = touches.anyObject();
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (trackedTouch_->tapCount() > 1) {
        events |= ControlEventTouchDownRepeat;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
    if (!tracking_ || !touches.contains(trackedTouch_)) {
        return;
    }
    bool inside = isInsideForTracking(trackedTouch_->locationInView(this));
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Every move sends drag inside or drag outside; enter and exit are added only on the move that
    // crosses the boundary.
    if (inside != touchInside_) {
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    }
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
    if (!tracking_ || !touches.contains(trackedTouch_)) {
        return;
    }
    bool inside = isInsideForTracking(trackedTouch_->locationInView(this));
    // Tracking state is cleared before the actions run, so an action sees a control that is
    // neither tracking nor highlighted.
    tracking_ = false;
    touchInside_ = false;
    trackedTouch_.reset();
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event&) {
    if (!tracking_ || !touches.contains(trackedTouch_)) {
        return;
    }
    tracking_ = false;
    touchInside_ = false;
    trackedTouch_.reset();
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace platform
