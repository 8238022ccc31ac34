/*
 * Makes a box's page element, builds its two corner handles, keeps its frame inside the layer and
 * passes focus and delete on to the owner's handlers. Each frame change goes into the element
 * before any animation starts, so the stored frame is already the final one while the box is still
 * sliding. removeFromPage takes the element off the page first and only then calls the delete
 * handler.
 */
#include "editor/PageBox.h"

#include "model/Page.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace scribora {

using platform::Rect;

const char* const PageBox::kDeleteHandle = "delete_resize.png";
const char* const PageBox::kResizeHandle = "transform_btn.png";

PageBox::PageBox(const Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element)
    : View(frame), page_(std::move(page)), storeElement_(std::move(element)) {}

std::shared_ptr<StoreElement> PageBox::addNewElement(StoreElement::Type type, const Rect& frame,
                                                     const std::shared_ptr<Page>& page,
                                                     ElementContent content) {
    auto element = std::make_shared<StoreElement>();
    element->setElementType(type);
    element->setElementFrame(frame);
    element->setElementContent(std::move(content));
    // With no page the element is returned without being attached to anything.
    if (page) {
        page->addElement(element);
    }
    return element;
}

void PageBox::makeHandles(const Rect& content) {
    const auto deleteImage = platform::imageNamed(kDeleteHandle);
    const auto resizeImage = platform::imageNamed(kResizeHandle);
    const platform::Size d = deleteImage.size(), r = resizeImage.size();

    // Sized to the picture and placed at the box's origin. The flexible right and bottom margins
    // keep it pinned to the top left when the box is resized.
    deleteButton_ =
        View::create<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, d.width, d.height));
    deleteButton_->setImage(deleteImage, platform::ControlStateNormal);
    deleteButton_->setImage(deleteImage, platform::ControlStateHighlighted);
    deleteButton_->setAutoresizingMask(platform::AutoresizingFlexibleRightMargin |
                                       platform::AutoresizingFlexibleBottomMargin);
    deleteButton_->setHidden(true);
    // shared_from_this needs the box to be owned by a shared_ptr already, so this cannot run from
    // the constructor. The weak capture keeps the button from keeping the box alive, and a tap
    // after the box is gone does nothing.
    std::weak_ptr<PageBox> weak = std::static_pointer_cast<PageBox>(shared_from_this());
    deleteButton_->addAction(
        [weak](platform::Control&) {
            if (auto box = weak.lock()) {
                box->deleteButtonTouchSelector();
            }
        },
        platform::ControlEventTouchUpInside);
    addSubview(deleteButton_);

    resizeImageView_ = View::create<platform::ImageView>(resizeImage);
    // The handle's centre sits on the content's corner: with content maxX 200 and a handle 40
    // wide, it spans x 180 to 220.
    resizeImageView_->setFrame(
        Rect(content.maxX() - r.width / 2, content.maxY() - r.height / 2, r.width, r.height));
    resizeImageView_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                          platform::AutoresizingFlexibleTopMargin);
    resizeImageView_->setHidden(true);
    addSubview(resizeImageView_);
}

void PageBox::showHandles(bool shown) {
    deleteButton_->setHidden(!shown);
    resizeImageView_->setHidden(!shown);
}

// The far-edge checks run last, so a frame larger than the layer ends up flush with the right or
// bottom edge. For example, layer x 0 to 100 and a frame 150 wide at x -20: x becomes 0, then 100
// - 150 = -50.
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
    // placedInside keeps the size, so comparing origins is enough. A box already inside neither
    // animates nor writes its element.
    if (target.origin == frame().origin) {
        return;
    }
    slideTo(target);
}

bool PageBox::isInResizeZone(platform::Point point) const {
    // In the box's own coordinates: for bounds of 300 × 200 the zone is x 240 to 300 and y 140 to
    // 200.
    const Rect zone(bounds().width() - kResizeZone, bounds().height() - kResizeZone, kResizeZone,
                    kResizeZone);
    return zone.contains(point);
}

void PageBox::beginTouchAt(platform::Point point) {
    firstTouchPoint_ = point;
    if (focused_ && isInResizeZone(point)) {
        isSizeChanging_ = true;
        // The size when the resize began, which later resizing steps start from.
        beginSize_ = bounds().size;
    }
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

void PageBox::slideToSize(const Rect& target) {
    // Only a size change counts; a target that differs only in origin is ignored.
    if (!superview() || target.size == frame().size) {
        return;
    }
    slideTo(target);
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
