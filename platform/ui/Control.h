#pragma once
// A control: a view with states (highlighted, selected, disabled) that
// follows its own touches and sends target-action messages for control
// events (touch down, up inside, value changed, ...). A disabled control
// takes no touches: they reach whatever lies behind it.

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform {

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
};

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = Rect());

    // Target and action, called only while the target lives. The action takes
    // nothing or the sender (any control type).
    template <typename T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(), unsigned events) {
        std::weak_ptr<T> weak = target;
        addAction(
            [weak, action](Control&) {
                if (auto t = weak.lock()) {
                    ((*t).*action)();
                }
            },
            events);
    }
    template <typename T, typename Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Sender&), unsigned events) {
        std::weak_ptr<T> weak = target;
        addAction(
            [weak, action](Control& sender) {
                auto t = weak.lock();
                auto* concrete = dynamic_cast<Sender*>(&sender);
                if (t && concrete) {
                    ((*t).*action)(*concrete);
                }
            },
            events);
    }
    void addAction(Action action, unsigned events);
    void removeAllTargets() { actions_.clear(); }
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // A finger still counts as inside this far beyond the bounds.
    static constexpr double kTrackingSlop = 70;

protected:
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    bool isInsideForTracking(Point p) const;

    struct Entry {
        Action action;
        unsigned events;
    };
    std::vector<Entry> actions_;
    std::shared_ptr<Touch> trackedTouch_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

} // namespace platform
