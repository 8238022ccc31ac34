#include "editor/ResizableImage.h"

#include "platform/ui/Device.h"

#include <cmath>

namespace scribora {

platform::Image resizableImageWithInsets(const platform::Image& image, const platform::EdgeInsets& insets) {
    if (platform::Device::currentDevice().isSystemVersionAtLeast("5.0")) {
        return image.resizableImageWithCapInsets(insets);
    }
    // The older stretchable image: the right and bottom caps are what is left
    // after the left/top cap and one stretchable point.
    const double left = std::trunc(insets.left);
    const double top = std::trunc(insets.top);
    const platform::Size size = image.size();
    platform::EdgeInsets older;
    older.left = left;
    older.top = top;
    older.right = left > 0 ? std::max(0.0, size.width - left - 1) : 0;
    older.bottom = top > 0 ? std::max(0.0, size.height - top - 1) : 0;
    return image.resizableImageWithCapInsets(older);
}

} // namespace scribora
