#pragma once
// Stretchable backgrounds for bars, panels, popovers and buttons.

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Image.h"

namespace scribora {

// Below system 5.0 the older form: left and top caps (cut to whole numbers)
// with a one-pixel stretchable middle; from 5.0 on all four insets.
platform::Image resizableImageWithInsets(const platform::Image& image, const platform::EdgeInsets& insets);

} // namespace scribora
