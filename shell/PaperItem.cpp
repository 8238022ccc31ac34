/*
 * One strip item: a 192×240 thumbnail centred in the 200×248 area, a 20-high title 10 points below
 * it spanning the item's width, and a hidden selection frame over the area that setSelected shows
 * or hides. Every subview ignores touches, so a touch ending anywhere on the item reaches
 * touchesEnded, which hands the item to the strip's action.
 */
#include "shell/PaperItem.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace scribora {

using namespace platform;

PaperItem::PaperItem(const Rect& frame) : View(frame) {}

void PaperItem::didCreate() {
    View::didCreate();
    setUserInteractionEnabled(true);
    setBackgroundColor(Color::clear());
    const Size area = getActualSize();
    // For the 200×248 area the thumbnail sits at (4, 4).
    imageView_ = View::create<ImageView>(Rect((area.width - 192) / 2, (area.height - 240) / 2, 192, 240));
    imageView_->setUserInteractionEnabled(false);
    addSubview(imageView_);

    // The title's top is 4 + 240 + 10 = 254, below the 248-high area; PapersScrollView makes each
    // item 30 taller than the area to hold it.
    const double top = imageView_->frame().maxY() + 10;
    titleLabel_ = View::create<Label>(Rect(0, top, bounds().width(), 20));
    titleLabel_->setUserInteractionEnabled(false);
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setFont(Font("Helvetica", 12));
    addSubview(titleLabel_);

    selectedImageView_ = View::create<ImageView>(Rect(0, 0, area.width, area.height));
    selectedImageView_->setImage(imageNamed("sel_frame.png"));
    selectedImageView_->setUserInteractionEnabled(false);
    selectedImageView_->setHidden(true);
    addSubview(selectedImageView_);
}

void PaperItem::setImage(const Image& image) {
    imageView_->setImage(image);
}

void PaperItem::setTitle(const std::string& title) {
    titleLabel_->setText(title);
}

std::string PaperItem::title() const {
    return titleLabel_->text();
}

void PaperItem::setSelected(bool selected) {
    selected_ = selected;
    selectedImageView_->setHidden(!selected);
}

// Nothing happens when a touch begins; the item acts only when the touch ends.
void PaperItem::touchesBegan(const TouchSet&, const Event&) {}

void PaperItem::touchesEnded(const TouchSet&, const Event&) {
    // Holding a shared pointer to itself keeps the item alive while the action runs, even if the
    // action removes it from the strip. It requires the item to be owned by a shared pointer.
    auto self = std::static_pointer_cast<PaperItem>(shared_from_this());
    didTouchItem_(*self);
}

} // namespace scribora
