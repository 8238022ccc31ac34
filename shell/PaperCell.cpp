/*
 * Builds a paper grid cell from three parts: a placeholder sheet sized to its own image, the paper
 * thumbnail laid over it at a fixed offset, and a centred title below. setTitle measures the
 * title, picks one or two lines and asks for layout. layoutSubviews then centres the placeholder
 * and derives the thumbnail and title frames from its corner, so it depends on the views made in
 * didCreate.
 */
#include "shell/PaperCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace scribora {

using namespace platform;

namespace {

const Font& titleFont() {
    // One font object is used both to draw the label and to measure in setTitle, so the measured
    // height matches what is shown.
    static const Font font("Helvetica", 12);
    return font;
}

} // namespace

void PaperCell::didCreate() {
    QVColumnTableViewCell::didCreate();
    const Image placeholder = imageNamed("1_paper.png");
    // The placeholder takes its image's own size and is placed only later, when layoutSubviews
    // centres it.
    placeHolderView_ = View::create<ImageView>(Rect(Point{0, 0}, placeholder.size()));
    placeHolderView_->setImage(placeholder);
    contentView()->addSubview(placeHolderView_);

    paperImageView_ = View::create<ImageView>(Rect(0, 0, kPaperWidth, kPaperHeight));
    contentView()->addSubview(paperImageView_);

    titleLabel_ = View::create<Label>(Rect(0, 0, kPaperWidth, kLineHeight));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setUserInteractionEnabled(false);
    titleLabel_->setFont(titleFont());
    titleLabel_->setShadowColor(Color::fromRGBA(0.35546875, 0.234375, 0.13671875));
    titleLabel_->setShadowOffset(Size{1, 1});
    titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    contentView()->addSubview(titleLabel_);
}

void PaperCell::setPaperImage(const Image& image) {
    paperImageView_->setImage(image);
}

void PaperCell::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    // The title is measured within 192 points wide and at most 50 high.
    const double height =
        sizeWithFont(title, titleFont(), Size{kPaperWidth, 50}, LineBreakMode::WordWrap).height;
    // Any title taller than one 22-point line gets two lines (44 high), however long it is; a
    // title that fits one line gets 22.
    titleLines_ = height > kLineHeight ? 2 : 1;
    titleLabel_->setNumberOfLines(titleLines_);
    setNeedsLayout();
}

void PaperCell::layoutSubviews() {
    QVColumnTableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // The placeholder is centred 3 points above the cell's middle. Its top-left corner then
    // anchors the thumbnail, 9 points right and 2 down.
    placeHolderView_->setCenter(Point{w / 2, h / 2 - 3});
    const Point corner = placeHolderView_->frame().origin;
    paperImageView_->setFrame(Rect(corner.x + 9, corner.y + 2, kPaperWidth, kPaperHeight));
    // The title starts 5 points below the thumbnail, is centred horizontally in the cell, and is
    // one or two lines high.
    titleLabel_->setFrame(Rect((w - kPaperWidth) / 2, paperImageView_->frame().maxY() + 5, kPaperWidth,
                               kLineHeight * titleLines_));
}

} // namespace scribora
