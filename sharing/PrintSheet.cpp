#include "sharing/PrintSheet.h"

#include "platform/foundation/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

const Color kSeparator = Color::fromWhite(0.8);
const Color kCaption = Color::fromWhite(0.4);
const Color kTint = Color::fromRGBA(0.2, 0.4, 0.75);

std::shared_ptr<platform::Button> textButton(const std::string& title, bool bold) {
    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(kTint);
    button->setTitleColor(Color::fromWhite(0.7), platform::ControlStateDisabled);
    button->setTitleFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
    return button;
}

std::shared_ptr<platform::Label> label(const Rect& frame, double size, const Color& color) {
    auto text = platform::View::create<platform::Label>(frame);
    text->setFont(Font::systemFont(size));
    text->setTextColor(color);
    text->setBackgroundColor(Color::clear());
    return text;
}

} // namespace

PrintSheet::PrintSheet(const Rect& frame, std::vector<std::string> printers, int pageCount)
    : View(frame), printers_(std::move(printers)), pageCount_(std::max(0, pageCount)) {
    options_.printerName = printers_.empty() ? std::string() : printers_.front();
}

void PrintSheet::didCreate() {
    setBackgroundColor(Color::fromWhite(0, 0.4));
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    sheet_ = View::create(Rect(0, 0, kSheetWidth, kSheetHeight));
    sheet_->setBackgroundColor(Color::white());
    sheet_->setCornerRadius(6);
    sheet_->setClipsToBounds(true);
    addSubview(sheet_);

    auto bar = View::create(Rect(0, 0, kSheetWidth, 44));
    bar->setBackgroundColor(Color::fromWhite(0.96));
    sheet_->addSubview(bar);
    auto title = label(Rect(100, 0, kSheetWidth - 200, 44), 17, Color::black());
    title->setFont(Font::boldSystemFont(17));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setText("Printer Options");
    bar->addSubview(title);
    cancelButton_ = textButton("Cancel", false);
    cancelButton_->setFrame(Rect(8, 0, 80, 44));
    cancelButton_->addAction([this](platform::Control&) { cancelTouched(); },
                             platform::ControlEventTouchUpInside);
    bar->addSubview(cancelButton_);
    printButton_ = textButton("Print", true);
    printButton_->setFrame(Rect(kSheetWidth - 88, 0, 80, 44));
    printButton_->addAction([this](platform::Control&) { printTouched(); },
                            platform::ControlEventTouchUpInside);
    bar->addSubview(printButton_);

    double y = 44;
    addRow(y, "Printer");
    printerButton_ = textButton("", false);
    printerButton_->setFrame(Rect(110, y, kSheetWidth - 126, kRowHeight));
    printerButton_->setTitleColor(Color::black());
    printerButton_->addAction([this](platform::Control&) { selectNextPrinter(); },
                              platform::ControlEventTouchUpInside);
    sheet_->addSubview(printerButton_);

    y += kRowHeight;
    copiesLabel_ = addRow(y, "Copies");
    addStepper(kSheetWidth - 112, y, "−", [this] { changeCopies(-1); });
    addStepper(kSheetWidth - 60, y, "+", [this] { changeCopies(1); });

    y += kRowHeight;
    addRow(y, "Pages");
    rangeControl_ = View::create<platform::SegmentedControl>(std::vector<std::string>{"All", "Range"});
    rangeControl_->setFrame(Rect(kSheetWidth - 176, y + 10, 160, 34));
    rangeControl_->setSelectedSegmentIndex(0);
    rangeControl_->addAction(
        [this](platform::Control&) { setAllPages(rangeControl_->selectedSegmentIndex() == 0); },
        platform::ControlEventValueChanged);
    sheet_->addSubview(rangeControl_);

    y += kRowHeight;
    rangeLabel_ = addRow(y, "From", 66);
    rangeSteppers_.push_back(addStepper(180, y, "−", [this] { changeFirstPage(-1); }));
    rangeSteppers_.push_back(addStepper(226, y, "+", [this] { changeFirstPage(1); }));
    auto to = label(Rect(290, y, 30, kRowHeight), 16, kCaption);
    to->setText("To");
    sheet_->addSubview(to);
    rangeSteppers_.push_back(addStepper(kSheetWidth - 112, y, "−", [this] { changeLastPage(-1); }));
    rangeSteppers_.push_back(addStepper(kSheetWidth - 60, y, "+", [this] { changeLastPage(1); }));
    refresh();
}

std::shared_ptr<platform::Label> PrintSheet::addRow(double y, const std::string& caption, double valueWidth) {
    auto captionLabel = label(Rect(16, y, 90, kRowHeight), 16, kCaption);
    captionLabel->setText(caption);
    sheet_->addSubview(captionLabel);
    auto separator = View::create(Rect(0, y + kRowHeight - 1, kSheetWidth, 1));
    separator->setBackgroundColor(kSeparator);
    sheet_->addSubview(separator);
    auto value = label(Rect(110, y, valueWidth, kRowHeight), 16, Color::black());
    sheet_->addSubview(value);
    return value;
}

std::shared_ptr<platform::Button> PrintSheet::addStepper(double x, double y, const std::string& title,
                                                         std::function<void()> action) {
    auto button = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    button->setTitle(title);
    button->setTitleFont(Font::boldSystemFont(20));
    button->setFrame(Rect(x, y + 10, 44, 34));
    button->addAction([action = std::move(action)](platform::Control&) { action(); },
                      platform::ControlEventTouchUpInside);
    sheet_->addSubview(button);
    return button;
}

void PrintSheet::selectNextPrinter() {
    if (printers_.empty()) {
        return;
    }
    printerIndex_ = (printerIndex_ + 1) % int(printers_.size());
    options_.printerName = printers_[printerIndex_];
    refresh();
}

void PrintSheet::changeCopies(int delta) {
    options_.copies = std::clamp(options_.copies + delta, 1, kMaximumCopies);
    refresh();
}

void PrintSheet::setAllPages(bool all) {
    allPages_ = all;
    if (!all && options_.fromPage == 0) {
        options_.fromPage = 1;
        options_.toPage = pageCount_;
    }
    refresh();
}

void PrintSheet::changeFirstPage(int delta) {
    if (allPages_ || pageCount_ == 0) {
        return;
    }
    options_.fromPage = std::clamp(options_.fromPage + delta, 1, options_.toPage);
    refresh();
}

void PrintSheet::changeLastPage(int delta) {
    if (allPages_ || pageCount_ == 0) {
        return;
    }
    options_.toPage = std::clamp(options_.toPage + delta, options_.fromPage, pageCount_);
    refresh();
}

void PrintSheet::refresh() {
    printerButton_->setTitle(printers_.empty() ? std::string("No Printer") : options_.printerName);
    copiesLabel_->setText(options_.copies == 1 ? std::string("1 Copy")
                                               : std::to_string(options_.copies) + " Copies");
    rangeControl_->setSelectedSegmentIndex(allPages_ ? 0 : 1);
    rangeLabel_->setText(allPages_
                             ? platform::stringWithFormat("1 – %d", pageCount_)
                             : platform::stringWithFormat("%d – %d", options_.fromPage, options_.toPage));
    for (const auto& stepper : rangeSteppers_) {
        stepper->setEnabled(!allPages_);
    }
    printButton_->setEnabled(!printers_.empty() && pageCount_ > 0);
}

void PrintSheet::printTouched() {
    if (printers_.empty() || pageCount_ == 0 || !print_) {
        return;
    }
    auto options = options_;
    if (allPages_) {
        options.fromPage = 0;
        options.toPage = 0;
    }
    print_(*this, options);
}

void PrintSheet::cancelTouched() {
    if (cancel_) {
        cancel_(*this);
    }
}

void PrintSheet::presentInView(const std::shared_ptr<platform::View>& host) {
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    layoutSubviews();
}

void PrintSheet::dismiss() {
    removeFromSuperview();
}

void PrintSheet::layoutSubviews() {
    const auto size = bounds().size;
    const double width = std::min(kSheetWidth, size.width);
    const double height = std::min(kSheetHeight, size.height);
    sheet_->setFrame(
        Rect(std::floor((size.width - width) / 2), std::floor((size.height - height) / 2), width, height));
}

} // namespace scribora
