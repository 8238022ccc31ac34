#pragma once
// The palm guard: a dimmed band over the lower part of the page that takes
// every touch in its area, so a resting hand draws nothing. Dragging its
// handle sets how far up the band reaches (not above the bar + 100, not
// below the bottom); a tap on the handle lowers it until only the handle
// shows. The band keeps its height; what lies below the superview is clipped.

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
}

namespace scribora {

class BlockerView;

class WristProtection : public platform::View {
public:
    // How high the top must stay below the editor bar's top.
    static constexpr double kTopLimit = 144;
    // The handle takes a drag this much wider on each side, this high.
    static constexpr double kHandleSlop = 5;
    static constexpr double kHandleZoneHeight = 44;
    static constexpr double kLowerDuration = 0.5;

    // The handle's height: that of "pipka_wrist.png", 0 without it.
    static double getTrackerHeight();

    explicit WristProtection(const platform::Rect& frame);

    bool isTracking() const { return isTracking_; }
    const std::shared_ptr<platform::ImageView>& tracker() const { return tracker_; }
    const std::shared_ptr<BlockerView>& blockerView() const { return blockerView_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    // The top's lowest place: only the handle above the superview's bottom.
    double lowestTop() const;

    std::shared_ptr<platform::ImageView> tracker_;
    std::shared_ptr<BlockerView> blockerView_;
    bool isTracking_ = false;
    bool wasMoved_ = false;
};

} // namespace scribora
