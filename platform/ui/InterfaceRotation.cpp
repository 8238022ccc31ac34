/*
 * Rotates a window's interface by walking its controller tree. fullScreenControllers follows
 * presentations from the root, controllersOnScreen adds each one's visible children, and rotate
 * sends the three rotation callbacks to that list around one animation. The list is taken once,
 * before the animation; the completion keeps only weak references, so a controller released
 * meanwhile gets no didRotate. The duration depends on whether the turn crosses between portrait
 * and landscape.
 */
#include "platform/ui/InterfaceRotation.h"

#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"

namespace platform {

namespace {

// The two portrait orientations form one group, which lets duration tell a quarter turn from a
// half turn.
bool isPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}

// Depth first, each parent before its visible children; children that are not reported visible are
// skipped along with their subtrees.
void addVisible(const std::shared_ptr<ViewController>& controller,
                std::vector<std::shared_ptr<ViewController>>& out) {
    out.push_back(controller);
    for (const auto& child : controller->visibleChildViewControllers()) {
        addVisible(child, out);
    }
}

// The controller presented from this one or from any of its descendants.
std::shared_ptr<ViewController> presentedFrom(const std::shared_ptr<ViewController>& controller) {
    // A controller's own presentation wins; otherwise its children are searched in order, and the
    // first presentation found is returned.
    if (auto presented = controller->presentedViewController()) {
        return presented;
    }
    for (const auto& child : controller->childViewControllers()) {
        if (auto presented = presentedFrom(child)) {
            return presented;
        }
    }
    return nullptr;
}

} // namespace

// The same group means a half turn: Portrait to PortraitUpsideDown gives 2 x 0.4 = 0.8 s, and so
// does LandscapeLeft to LandscapeRight. Portrait to LandscapeLeft crosses groups and gives 0.4 s.
double InterfaceRotation::duration(InterfaceOrientation from, InterfaceOrientation to) {
    if (from == to) {
        return 0;
    }
    return isPortrait(from) == isPortrait(to) ? 2 * kQuarterTurnDuration : kQuarterTurnDuration;
}

std::vector<std::shared_ptr<ViewController>>
InterfaceRotation::fullScreenControllers(const std::shared_ptr<ViewController>& root) {
    std::vector<std::shared_ptr<ViewController>> out;
    // Each step takes what the last controller, or one of its descendants, presents. The loop
    // stops at the first controller with nothing presented, and a null root gives an empty list.
    for (auto c = root; c; c = presentedFrom(c)) {
        out.push_back(c);
    }
    return out;
}

std::vector<std::shared_ptr<ViewController>>
InterfaceRotation::controllersOnScreen(const std::shared_ptr<ViewController>& root) {
    std::vector<std::shared_ptr<ViewController>> out;
    for (const auto& screen : fullScreenControllers(root)) {
        addVisible(screen, out);
    }
    return out;
}

bool InterfaceRotation::rotate(Window& window, InterfaceOrientation to) {
    auto root = window.rootViewController();
    const InterfaceOrientation from = window.interfaceOrientation();
    // With no root or no change nothing is sent, and false is returned just as for a refusal.
    if (!root || from == to) {
        return false;
    }
    auto screens = fullScreenControllers(root);
    // Only the front controller can refuse; screens is not empty here because root is not null.
    if (!screens.back()->shouldAutorotateToInterfaceOrientation(to)) {
        return false;
    }
    const double seconds = duration(from, to);
    auto controllers = controllersOnScreen(root);
    for (const auto& c : controllers) {
        c->willRotateToInterfaceOrientation(to, seconds);
    }
    // Weak copies for the completion, which may run after this call; a controller gone by then is
    // skipped.
    std::vector<std::weak_ptr<ViewController>> told(controllers.begin(), controllers.end());
    View::animate(
        seconds, 0, {},
        [&] {
            // The new orientation and the forced layout happen inside the animation block.
            // willAnimateRotation comes after the layout, so controllers see their views already
            // in the new shape.
            window.setInterfaceOrientation(to);
            window.layoutControllerViews();
            window.layoutIfNeeded();
            for (const auto& c : controllers) {
                c->willAnimateRotationToInterfaceOrientation(to, seconds);
            }
        },
        [told, from](bool) {
            for (const auto& weak : told) {
                if (auto c = weak.lock()) {
                    c->didRotateFromInterfaceOrientation(from);
                }
            }
            // Screens finish their layout here; journeys wait for it before touching.
            log("Interface turned");
        });
    return true;
}

} // namespace platform
