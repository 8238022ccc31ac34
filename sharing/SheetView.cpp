/*
 * Shows a modal sheet over a host view. The full-size overlay dims the host, and a fixed-size
 * white sheet is centred on it. The sheet has a top bar with a centred bold title, a Cancel button
 * on the left and an action button on the right. didCreate builds the subviews once, after
 * creation, from the sheet size given to the constructor. presentInView fills the host with the
 * overlay, adds it and lays it out. layoutSubviews keeps the sheet centred and no larger than the
 * overlay. Taps on the two buttons go to cancelTouched and actionTouched.
 */
#include "sharing/SheetView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

const Color kTint = Color::fromRGBA(0.2, 0.4, 0.75);

std::shared_ptr<platform::Button> barButton(const std::string& title, bool bold) {
    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(kTint);
    button->setTitleColor(Color::fromWhite(0.7), platform::ControlStateDisabled);
    button->setTitleFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
    return button;
}

} // namespace

SheetView::SheetView(const Rect& frame, platform::Size sheetSize, std::string actionTitle)
    : View(frame), sheetSize_(sheetSize), actionTitle_(std::move(actionTitle)) {}

void SheetView::didCreate() {
    setBackgroundColor(Color::fromWhite(0, 0.4));
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    const double width = sheetSize_.width;
    sheet_ = View::create(Rect(0, 0, width, sheetSize_.height));
    sheet_->setBackgroundColor(Color::white());
    sheet_->setCornerRadius(6);
    sheet_->setClipsToBounds(true);
    addSubview(sheet_);

    auto bar = View::create(Rect(0, 0, width, kBarHeight));
    bar->setBackgroundColor(Color::fromWhite(0.96));
    sheet_->addSubview(bar);
    addSeparator(kBarHeight);
    // The 96-point inset on each side clears both buttons: 8 points of margin, 80 of button and 8
    // of gap. On a 540-wide sheet this leaves 348 points of title.
    titleLabel_ = makeLabel(Rect(96, 0, width - 192, kBarHeight), 17, false);
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    bar->addSubview(titleLabel_);
    cancelButton_ = barButton("Cancel", false);
    cancelButton_->setFrame(Rect(8, 0, 80, kBarHeight));
    cancelButton_->addAction([this](platform::Control&) { cancelTouched(); },
                             platform::ControlEventTouchUpInside);
    bar->addSubview(cancelButton_);
    actionButton_ = barButton(actionTitle_, true);
    // Mirrors the Cancel button: 8 points from the right edge, 80 wide.
    actionButton_->setFrame(Rect(width - 88, 0, 80, kBarHeight));
    actionButton_->addAction([this](platform::Control&) { actionTouched(); },
                             platform::ControlEventTouchUpInside);
    bar->addSubview(actionButton_);
}

std::shared_ptr<platform::Label> SheetView::makeLabel(const Rect& frame, double fontSize, bool caption) {
    auto label = View::create<platform::Label>(frame);
    label->setFont(Font::systemFont(fontSize));
    label->setTextColor(caption ? Color::fromWhite(0.5) : Color::black());
    label->setBackgroundColor(Color::clear());
    return label;
}

void SheetView::addSeparator(double bottom) {
    // The one-point line sits in the last row above the given bottom, so for the bar it covers its
    // lowest point.
    auto line = View::create(Rect(0, bottom - 1, sheetSize_.width, 1));
    line->setBackgroundColor(Color::fromWhite(0.8));
    sheet_->addSubview(line);
}

void SheetView::presentInView(const std::shared_ptr<platform::View>& host) {
    setFrame(host->bounds());
    // shared_from_this requires the sheet to be owned by a shared_ptr when it is presented.
    host->addSubview(shared_from_this());
    layoutSubviews();
}

void SheetView::dismiss() {
    removeFromSuperview();
}

void SheetView::layoutSubviews() {
    const auto size = bounds().size;
    // Each side is clamped to the host and then centred with floored origins. For example, a 540
    // by 620 sheet in a 500 by 700 host gets width 500, height 620, and origin (0, 40).
    const double width = std::min(sheetSize_.width, size.width);
    const double height = std::min(sheetSize_.height, size.height);
    sheet_->setFrame(
        Rect(std::floor((size.width - width) / 2), std::floor((size.height - height) / 2), width, height));
}

} // namespace scribora
