/*
 * A test view controller that appends one "name:event" line per lifecycle, appearance and rotation
 * callback to a log vector owned by the test, so one expected list can check the order of calls
 * across several controllers. Tests can make it refuse given orientations and can run a hook
 * inside the rotation animation callback. orientationName gives the words those lines use.
 */
#pragma once
// A view controller that records its lifecycle, appearance and rotation calls.

#include "platform/ui/ViewController.h"

#include <set>
#include <string>
#include <vector>

namespace ui_test {

inline std::string orientationName(platform::InterfaceOrientation o) {
    switch (o) {
    case platform::InterfaceOrientation::Portrait:
        return "portrait";
    case platform::InterfaceOrientation::PortraitUpsideDown:
        return "upsideDown";
    case platform::InterfaceOrientation::LandscapeLeft:
        return "landscapeLeft";
    case platform::InterfaceOrientation::LandscapeRight:
        return "landscapeRight";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

class RecordingController : public platform::ViewController {
public:
    // The log is not owned, so it must outlive the controller.
    RecordingController(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}

    // Orientations for which shouldAutorotate answers false; when the set is empty, every
    // orientation is accepted.
    std::set<platform::InterfaceOrientation> refused;

    void viewDidLoad() override { note("didLoad"); }
    void viewWillAppear(bool animated) override { note("willAppear", animated); }
    void viewDidAppear(bool animated) override { note("didAppear", animated); }
    void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { note("didDisappear", animated); }

    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
        note("should " + orientationName(o));
        return !refused.contains(o);
    }
    void willRotateToInterfaceOrientation(platform::InterfaceOrientation o, double duration) override {
        // Also logs the current interfaceOrientation, so a test can see whether the controller has
        // turned yet at this point.
        note("willRotate " + orientationName(o) + " " + seconds(duration) + " from " +
             orientationName(interfaceOrientation()));
    }
    void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation o,
                                                   double duration) override {
        note("willAnimate " + orientationName(o) + " " + seconds(duration) + " now " +
             orientationName(interfaceOrientation()));
        if (onWillAnimate) {
            onWillAnimate();
        }
    }
    void didRotateFromInterfaceOrientation(platform::InterfaceOrientation o) override {
        note("didRotate from " + orientationName(o));
    }

    // When set, it runs after the willAnimate line is logged, still inside that callback.
    std::function<void()> onWillAnimate;

private:
    // One decimal place, so a 0.4-second duration is logged as "0.4".
    static std::string seconds(double s) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", s);
        return text;
    }
    void note(const std::string& what, std::optional<bool> animated = std::nullopt) {
        std::string line = name_ + ":" + what;
        if (animated) {
            // A non-animated call adds nothing, so it logs the same as a call that has no flag at
            // all.
            line += *animated ? "(animated)" : "";
        }
        log_->push_back(line);
    }

    std::string name_;
    std::vector<std::string>* log_;
};

} // namespace ui_test
