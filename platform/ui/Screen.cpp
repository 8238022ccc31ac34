/*
 * One shared screen instance whose scale may be set only to 1 or 2; any other value throws
 * invalid_argument.
 */
#include "platform/ui/Screen.h"

#include <stdexcept>

namespace platform {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

void Screen::setScale(double scale) {
    if (scale != 1.0 && scale != 2.0) {
        throw std::invalid_argument("the screen's scale is 1 or 2");
    }
    scale_ = scale;
}

} // namespace platform
