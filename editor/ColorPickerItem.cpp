/*
 * One text-colour swatch: a rounded colour view inset by 2 points, ringed by the parent's
 * background, which is white when selected and clear otherwise. A lift reports the item to its
 * handler.
 */
#include "editor/ColorPickerItem.h"

namespace scribora {

namespace {
constexpr double kCornerRadius = 5;
constexpr double kRing = 2;
} // namespace

ColorPickerItem::ColorPickerItem(const platform::Rect& frame) : View(frame) {}

void ColorPickerItem::didCreate() {
    setCornerRadius(kCornerRadius);
    setClipsToBounds(true);
    setOpaque(false);
    // The 2-point inset on each side leaves room for the ring: a 52-point swatch gets a 48-point
    // colour view at (2, 2).
    colorView_ = View::create(
        platform::Rect(kRing, kRing, bounds().width() - 2 * kRing, bounds().height() - 2 * kRing));
    colorView_->setCornerRadius(kCornerRadius);
    colorView_->setClipsToBounds(true);
    colorView_->setUserInteractionEnabled(false);
    addSubview(colorView_);
}

void ColorPickerItem::setColor(std::optional<platform::Color> color) {
    color_ = color;
    if (color) {
        colorView_->setBackgroundColor(*color);
    }
}

void ColorPickerItem::setSelected(bool selected) {
    selected_ = selected;
    setBackgroundColor(selected ? platform::Color::white() : platform::Color::clear());
}

void ColorPickerItem::touchesEnded(const platform::TouchSet&, const platform::Event&) {
    selectItemSelector_(*this);
}

} // namespace scribora
