#pragma once
// Turns a window's interface with the kit's rotation calls: the controller
// in front (the last presented one, else the root) is asked whether it turns;
// then every controller on screen, presented ones included, gets
// willRotate, then inside one animation of the kit's duration (0.4 s a
// quarter turn, 0.8 s a half turn) the window takes the new shape, its views
// resize with it and each controller gets willAnimateRotation; didRotate
// follows when the animation ends.

#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace platform {

class ViewController;

class InterfaceRotation {
public:
    // False when the controller in front refused the orientation.
    static bool rotate(Window& window, InterfaceOrientation to);
    static double duration(InterfaceOrientation from, InterfaceOrientation to);

    // The root and, in order, the controllers presented over it.
    static std::vector<std::shared_ptr<ViewController>>
    fullScreenControllers(const std::shared_ptr<ViewController>& root);
    // Those with their children on screen, parents first.
    static std::vector<std::shared_ptr<ViewController>>
    controllersOnScreen(const std::shared_ptr<ViewController>& root);

    static constexpr double kQuarterTurnDuration = 0.4;
};

} // namespace platform
