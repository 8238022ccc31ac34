#include "editor/CategoryImage.h"

namespace scribora {

CategoryImage::CategoryImage(const platform::Rect& frame, const platform::Image& image) : ImageView(frame) {
    setImage(image);
    setUserInteractionEnabled(true);
}

void CategoryImage::touchesBegan(const platform::TouchSet&, const platform::Event&) {}
void CategoryImage::touchesMoved(const platform::TouchSet&, const platform::Event&) {}
void CategoryImage::touchesCancelled(const platform::TouchSet&, const platform::Event&) {}

void CategoryImage::touchesEnded(const platform::TouchSet&, const platform::Event&) {
    // The handler may rebuild the row; keep this item alive through the call.
    auto self = std::static_pointer_cast<CategoryImage>(shared_from_this());
    didTouchItem_(*self);
}

} // namespace scribora
