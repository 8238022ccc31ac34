/*
 * Shows one picture element of a page as a movable, resizable box. The factories either add a new
 * picture element to the page or restore a stored one, and the view is built around that element.
 * Setup insets an aspect-fit image view inside the handle margins, with its border shown only
 * while the box is focused. While a picture waits in the tool state, touches go to the base view.
 * Otherwise a drag resizes the box (width from the finger, ratio kept) or moves it if focused,
 * storing the frame at each step, and the touch's end focuses the box and corrects its position or
 * size.
 */
#include "editor/ImageBox.h"

#include "editor/PageReadAhead.h"
#include "editor/PictureFile.h"
#include "editor/ToolsManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "model/TarvelUtils.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace scribora {

using platform::Point;
using platform::Rect;
using platform::Size;

std::shared_ptr<ImageBox> ImageBox::create(const Rect& frame, std::shared_ptr<Page> page) {
    // The element joins the page here, before any view exists, with an empty content list.
    auto element = addNewElement(StoreElement::Picture, frame, page, {});
    return View::create<ImageBox>(frame, std::move(page), std::move(element));
}

std::shared_ptr<ImageBox> ImageBox::createWithElement(std::shared_ptr<StoreElement> element,
                                                      std::shared_ptr<Page> page) {
    // The view takes the element's saved frame, so a restored box sits where it was stored.
    const Rect frame = element->elementFrame();
    auto box = View::create<ImageBox>(frame, std::move(page), element);
    // A bare name and a stored full path both lead to Library/<name>.
    if (auto path = element->contentFilePath()) {
        auto readAhead = PageReadAhead::shared().picture(*path);
        // A picture already loaded ahead is used first; only otherwise is the file read here.
        box->setImage(readAhead ? std::move(*readAhead) : PictureFile::readUpright(*path));
    }
    return box;
}

ImageBox::ImageBox(const Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element)
    : PageBox(frame, std::move(page), std::move(element)) {}

void ImageBox::didCreate() {
    setUserInteractionEnabled(true);
    setClipsToBounds(true);
    setAutoresizingMask(platform::AutoresizingFlexibleMargins);
    setAutoresizesSubviews(true);
    setOpaque(false);
    setupUI();
}

void ImageBox::setupUI() {
    // Worked example with handles 30 wide and a margin of 5: a 300 × 200 box gives m1 = 15 and m2
    // = 20, so the content is at (15, 15) and is 265 × 165.
    const double m1 = platform::imageNamed(kDeleteHandle).size().width / 2;
    const double m2 = platform::imageNamed(kResizeHandle).size().width / 2 + kHandleMargin;
    const double w = bounds().width(), h = bounds().height();
    const Rect content(m1, m1, w - m1 - m2, h - m1 - m2);

    imageContainter_ = View::create<platform::ImageView>(content);
    // The margins differ, so the view's ratio is not the picture's: the
    // picture is fitted into it, never stretched.
    imageContainter_->setContentMode(platform::ContentMode::ScaleAspectFit);
    imageContainter_->setAutoresizingMask(platform::AutoresizingFlexibleMargins);
    // The border's colour is set once, but it stays invisible until focusing gives it a width of
    // 1.
    imageContainter_->setBorderColor(platform::Color::fromWhite(2.0 / 3));
    addSubview(imageContainter_);
    makeHandles(content);
}

void ImageBox::setImage(const platform::Image& image) {
    imageContainter_->setImage(image);
}

const platform::Image& ImageBox::image() const {
    return imageContainter_->image();
}

bool ImageBox::isFileName(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

bool ImageBox::setImageFile(const std::string& name) {
    if (!isFileName(name)) {
        return false;
    }
    // Without an element the name is accepted but stored nowhere, and true is still returned.
    if (storeElement()) {
        storeElement()->setElementContent(name);
    }
    return true;
}

void ImageBox::setIsFocuseEnabled(bool enabled) {
    // Repeating the same state returns early, so the box is not raised again and focuseChanged is
    // not sent twice.
    if (enabled == focused_) {
        return;
    }
    focused_ = enabled;
    imageContainter_->setBorderWidth(enabled ? 1 : 0);
    showHandles(enabled);
    // A focused image view grows with the box while it is resized; an unfocused one keeps its size
    // and only its margins flex.
    imageContainter_->setAutoresizingMask(enabled ? platform::AutoresizingFlexibleSize
                                                  : platform::AutoresizingFlexibleMargins);
    if (enabled) {
        // Raising the box needs a superview, so a box that has not been added yet is focused
        // without being brought to the front.
        if (auto layer = superview()) {
            layer->bringSubviewToFront(shared_from_this());
        }
    }
    focuseChanged();
}

bool ImageBox::isPictureWaiting() {
    return ToolsManager::sharedToolsManager().imageFileToAdd().has_value();
}

// Touches

void ImageBox::touchesBegan(const platform::TouchSet& touches, const platform::Event& event) {
    // The touches go up the chain so the layer beneath can put the waiting picture down.
    if (isPictureWaiting()) {
        View::touchesBegan(touches, event);
        return;
    }
    beginTouchAt(touches.anyObject()->locationInView(this));
}

void ImageBox::touchesMoved(const platform::TouchSet& touches, const platform::Event& event) {
    if (isPictureWaiting()) {
        View::touchesMoved(touches, event);
        return;
    }
    const Point p = touches.anyObject()->locationInView(this);
    // The point is in the box's own coordinates, which move with it. So while moving, dx and dy
    // are only the step since the last move. While resizing the origin stays put, so dx is the
    // width change since the touch began.
    const double dx = p.x - firstTouchPoint_.x, dy = p.y - firstTouchPoint_.y;
    if (isSizeChanging_) {
        // The origin is kept, so the top-left corner stays fixed and the box grows to the right
        // and down.
        setFrame(Rect(frame().origin, resizedSize(beginSize_, dx)));
    } else if (focused_) {
        setCenter({center().x + dx, center().y + dy});
        // An unfocused box does not move; the touch's end focuses it instead.
        wasMoved_ = true;
    }
    // The frame is stored on every move, even when neither branch changed it.
    storeFrame();
}

void ImageBox::touchesEnded(const platform::TouchSet& touches, const platform::Event& event) {
    if (isPictureWaiting()) {
        View::touchesEnded(touches, event);
        return;
    }
    if (!focused_) {
        // A first tap on an unfocused box only focuses it.
        setIsFocuseEnabled(true);
    }
    if (wasMoved_) {
        checkPosition();
    }
    if (isSizeChanging_) {
        checkSize();
    }
    // Both flags are cleared so the next touch starts as neither a move nor a resize.
    wasMoved_ = false;
    isSizeChanging_ = false;
}

// Sizes

Size ImageBox::placedSize(Size picture) {
    // A square picture is not wider than high, so it gets the portrait bound.
    const Size bound = picture.width > picture.height ? kLandscapeBound : kPortraitBound;
    return TarvelUtils::getSize(picture, bound);
}

Size ImageBox::resizedSize(Size begin, double dx) {
    // A zero side would give a ratio of zero or a division by zero height, so the size is returned
    // unchanged.
    if (begin.width <= 0 || begin.height <= 0) {
        return begin;
    }
    const double ratio = begin.width / begin.height;
    const double width = begin.width + dx;
    const double height = width / ratio;
    // Worked example: a 200 × 100 box (ratio 2) dragged by dx = -150 gives 50 × 25, which is
    // clamped to 200 × 100. With dx = +100 it gives 300 × 150.
    if (ratio > 1 && height < kMinimumSide) {
        return {kMinimumSide * ratio, kMinimumSide};
    }
    if (ratio <= 1 && width < kMinimumSide) {
        return {kMinimumSide, kMinimumSide / ratio};
    }
    return {width, height};
}

Rect ImageBox::fittedInside(const Rect& frame, Size layer) {
    const double w = frame.width(), h = frame.height();
    // A frame with a zero or negative side is returned unchanged, whatever its size.
    if ((w <= layer.width && h <= layer.height) || w <= 0 || h <= 0) {
        return frame;
    }
    // Both sides fit, so a tall box never reaches above the page once placed inside.
    const double scale = std::min(layer.width / w, layer.height / h);
    // Worked example: an 800 × 400 frame in a 600 × 900 layer is scaled by min(0.75, 2.25) = 0.75
    // to 600 × 300, with its origin kept.
    return Rect(frame.origin, {w * scale, h * scale});
}

void ImageBox::checkSize() {
    slideToSize(fittedInside(frame(), layerFrame().size));
}

void ImageBox::deleteButtonTouchSelector() {
    removeFromPage();
}

} // namespace scribora
