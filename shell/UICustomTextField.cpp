/*
 * Insets the text and editing area 30 from the left and 35 from the right, and pins a 19-by-19
 * right view 28 in from the right edge.
 */
#include "shell/UICustomTextField.h"

namespace scribora {

using platform::Rect;

UICustomTextField::UICustomTextField(const Rect& frame) : TextField(frame) {}

Rect UICustomTextField::textRectForBounds(const Rect& bounds) const {
    return Rect(bounds.origin.x + 30, bounds.origin.y, bounds.size.width - 65, bounds.size.height);
}

Rect UICustomTextField::editingRectForBounds(const Rect& bounds) const {
    return textRectForBounds(bounds);
}

Rect UICustomTextField::rightViewRectForBounds(const Rect& bounds) const {
    return Rect(bounds.size.width - 28, 5, 19, 19);
}

} // namespace scribora
