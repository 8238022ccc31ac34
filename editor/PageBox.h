#pragma once
// What text boxes and pictures on a page share: the page element the box
// shows (its frame is written there whenever the box's frame changes), the
// focus flag, the owner's focus and delete handlers, and the touch scheme of
// movable boxes: a touch that begins in the 60 × 60 square at the
// bottom-right corner resizes, any other moves, and after a move the box
// slides back inside its layer.
//
// A box works on the page of its page view, never on whatever page is
// current later. Main thread only.

#include "model/StoreElement.h"
#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
} // namespace platform

namespace scribora {

class Page;

class PageBox : public platform::View {
public:
    static constexpr double kResizeZone = 60;
    // The slide back inside the layer and the shrink to the layer's size.
    static constexpr double kSlideDuration = 0.2;

    PageBox(const platform::Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element);

    // Handles and border follow the flag; a call with the current value does nothing.
    bool isFocuseEnabled() const { return focused_; }
    virtual void setIsFocuseEnabled(bool enabled) = 0;

    const std::shared_ptr<StoreElement>& storeElement() const { return storeElement_; }
    void setStoreElement(std::shared_ptr<StoreElement> element) { storeElement_ = std::move(element); }
    const std::shared_ptr<Page>& page() const { return page_; }

    // The owner's handlers, each called with the box.
    using Handler = platform::TargetAction<PageBox&>;
    void setFocuseChangedSelector(Handler handler) { focuseChangedSelector_ = std::move(handler); }
    void setDeleteSelector(Handler handler) { deleteSelector_ = std::move(handler); }

    // Slides the box inside its layer (the right and bottom edges win).
    void checkPosition();
    // Whether a point of the box lies in its resize zone.
    bool isInResizeZone(platform::Point point) const;

    // The frame checkPosition gives a box of `frame` on a layer of `layer`.
    static platform::Rect placedInside(const platform::Rect& frame, const platform::Rect& layer);

    // The delete handle's action.
    virtual void deleteButtonTouchSelector() = 0;
    const std::shared_ptr<platform::Button>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<platform::ImageView>& resizeImageView() const { return resizeImageView_; }

    // The handles' pictures; their widths set the margins around the content.
    static const char* const kDeleteHandle; // "delete_resize.png"
    static const char* const kResizeHandle; // "transform_btn.png"
    static constexpr double kHandleMargin = 10;

protected:
    // A new element of the type, framed, with the content, on the page at once.
    static std::shared_ptr<StoreElement> addNewElement(StoreElement::Type type, const platform::Rect& frame,
                                                       const std::shared_ptr<Page>& page,
                                                       ElementContent content);
    // The delete handle at the top left and the resize handle centred on the
    // content's bottom-right corner, both hidden.
    void makeHandles(const platform::Rect& content);
    void showHandles(bool shown);
    // Notes where a touch began; on a focused box, one in the resize zone starts a resize.
    void beginTouchAt(platform::Point point);
    // Writes the box's frame into its element.
    void storeFrame();
    // Writes `target` into the element at once and animates the box there.
    void slideTo(const platform::Rect& target);
    // slideTo when the box lies on a layer and `target` changes its size.
    void slideToSize(const platform::Rect& target);
    // The frame of the layer the box lies on (none outside a layer).
    platform::Rect layerFrame() const;
    // Removes the element from the page and tells the owner.
    void removeFromPage();
    void focuseChanged();

    bool focused_ = false;
    bool wasMoved_ = false;
    bool isSizeChanging_ = false;
    platform::Point firstTouchPoint_;
    platform::Size beginSize_;

private:
    std::shared_ptr<platform::Button> deleteButton_;
    std::shared_ptr<platform::ImageView> resizeImageView_;
    std::shared_ptr<Page> page_;
    std::shared_ptr<StoreElement> storeElement_;
    Handler focuseChangedSelector_;
    Handler deleteSelector_;
};

} // namespace scribora
