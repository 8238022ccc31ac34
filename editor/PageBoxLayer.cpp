/*
 * Holds the boxes of one element type over a page and is the target of their focus and delete
 * handlers. Boxes are owned twice, by the list and as subviews, while the focused box is held only
 * weakly, so focus alone never keeps a removed box alive. didCreate uses shared_from_this, so it
 * must run once the layer is owned by a shared_ptr.
 */
#include "editor/PageBoxLayer.h"

#include "editor/PageBox.h"
#include "model/Page.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace scribora {

PageBoxLayer::PageBoxLayer(const platform::Rect& frame, std::shared_ptr<Page> page,
                           StoreElement::Type elementType)
    : PageViewBoxLayer(frame), page_(std::move(page)), elementType_(elementType) {
    setOpaque(false);
    setBackgroundColor(platform::Color::clear());
    setAutoresizingMask(platform::AutoresizingFlexibleSize);
    setAutoresizesSubviews(true);
}

void PageBoxLayer::didCreate() {
    auto self = std::static_pointer_cast<PageBoxLayer>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver(
        self, [](PageBoxLayer& layer, const platform::Notification&) { layer.removeAllElements(); },
        Page::kRemoveAllElementsNotification);
    // Runs after the observer is registered, once the layer can hand itself to the boxes'
    // handlers.
    findStoredElements();
}

void PageBoxLayer::findStoredElements() {
    if (!page_) {
        return;
    }
    // auto takes a copy, so the loop is not disturbed if addElement changes the page's list.
    const auto elements = page_->elements();
    for (const auto& element : elements) {
        // Null elements are skipped, and elements of other types belong to other layers.
        if (element && element->elementType() == elementType_) {
            addElement(element);
        }
    }
}

void PageBoxLayer::addBox(const std::shared_ptr<PageBox>& box) {
    auto self = std::static_pointer_cast<PageBoxLayer>(shared_from_this());
    box->setFocuseChangedSelector(PageBox::Handler(self, &PageBoxLayer::focuseChangedSelector));
    box->setDeleteSelector(PageBox::Handler(self, &PageBoxLayer::deleteSelector));
    addSubview(box);
    boxes_.push_back(box);
}

void PageBoxLayer::setFocuseToAllFields(bool focused, const PageBox* but) {
    // A box that deletes itself on losing focus leaves the list meanwhile.
    const auto walk = boxes_;
    for (const auto& box : walk) {
        // Boxes are matched by address; a null `but` matches none.
        if (box.get() != but) {
            box->setIsFocuseEnabled(focused);
        }
    }
}

void PageBoxLayer::removeFocuseFromAll() {
    setFocuseToAllFields(false, nullptr);
    current_.reset();
}

void PageBoxLayer::focuseChangedSelector(PageBox& box) {
    // The handler is called on focus loss as well; a loss changes nothing here.
    if (!box.isFocuseEnabled()) {
        return;
    }
    // First the others: one that removes itself on losing focus clears the current box.
    setFocuseToAllFields(false, &box);
    current_ = std::static_pointer_cast<PageBox>(box.shared_from_this());
}

void PageBoxLayer::deleteSelector(PageBox& box) {
    auto found = std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& b) { return b.get() == &box; });
    std::shared_ptr<PageBox> keep;
    if (found != boxes_.end()) {
        // Keeps the box alive to the end of the function, even when the list held its last
        // reference; a box not in the list is still taken off the screen.
        keep = *found;
        boxes_.erase(found);
    }
    box.removeFromSuperview();
    current_.reset();
}

void PageBoxLayer::removeAllElements() {
    current_.reset();
    // The list is already empty before any box leaves the screen. clear() is needed because a
    // moved-from vector is left in an unspecified state.
    const auto gone = std::move(boxes_);
    boxes_.clear();
    for (const auto& box : gone) {
        box->removeFromSuperview();
    }
}

} // namespace scribora
