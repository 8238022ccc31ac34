#include "editor/PageBox.h"

#include "model/Page.h"
#include "model/StoreElement.h"

namespace scribora {

using platform::Rect;

PageBox::PageBox(const Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element)
    : View(frame), page_(std::move(page)), storeElement_(std::move(element)) {}

Rect PageBox::placedInside(const Rect& frame, const Rect& layer) {
    double x = frame.minX(), y = frame.minY();
    if (x < layer.minX()) {
        x = layer.minX();
    }
    if (x + frame.width() > layer.maxX()) {
        x = layer.maxX() - frame.width();
    }
    if (y < layer.minY()) {
        y = layer.minY();
    }
    if (y + frame.height() > layer.maxY()) {
        y = layer.maxY() - frame.height();
    }
    return Rect(x, y, frame.width(), frame.height());
}

Rect PageBox::layerFrame() const {
    auto layer = superview();
    return layer ? layer->frame() : Rect();
}

void PageBox::checkPosition() {
    if (!superview()) {
        return;
    }
    const Rect target = placedInside(frame(), layerFrame());
    if (target.origin == frame().origin) {
        return;
    }
    slideTo(target);
}

bool PageBox::isInResizeZone(platform::Point point) const {
    const Rect zone(bounds().width() - kResizeZone, bounds().height() - kResizeZone, kResizeZone,
                    kResizeZone);
    return zone.contains(point);
}

void PageBox::storeFrame() {
    if (storeElement_) {
        storeElement_->setElementFrame(frame());
    }
}

void PageBox::slideTo(const Rect& target) {
    if (storeElement_) {
        storeElement_->setElementFrame(target);
    }
    View::animate(kSlideDuration, [&] { setFrame(target); });
}

void PageBox::removeFromPage() {
    if (page_ && storeElement_) {
        page_->removeElement(storeElement_);
    }
    // The owner may drop the last reference to the box.
    auto self = shared_from_this();
    deleteSelector_(*this);
}

void PageBox::focuseChanged() {
    focuseChangedSelector_(*this);
}

} // namespace scribora
