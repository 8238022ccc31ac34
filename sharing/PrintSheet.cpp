/*
 * Lays out the print options sheet and keeps options_ in step with the user's taps. Each control's
 * action calls one of the step methods, which change options_ within its limits and then refresh
 * every label and enabled state; actionTouched hands a copy of the options to the print handler.
 * The page range stays in options_ even while All is chosen and is blanked only in the copy sent.
 */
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

PrintSheet::PrintSheet(const Rect& frame, std::vector<std::string> printers, int pageCount)
    : SheetView(frame, {kSheetWidth, kSheetHeight}, "Print"), printers_(std::move(printers)),
      pageCount_(std::max(0, pageCount)) {
    options_.printerName = printers_.empty() ? std::string() : printers_.front();
}

void PrintSheet::didCreate() {
    SheetView::didCreate();
    titleLabel()->setText("Printer Options");

    // Rows start at y 44 and lie 54 apart: 44, 98, 152, 206, the last ending at 260 within the 270
    // height.
    double y = 44;
    addRow(y, "Printer");
    printerButton_ = platform::Button::buttonWithType(platform::ButtonType::Custom);
    printerButton_->setTitleFont(Font::systemFont(17));
    // From x 110 to 424, leaving the same 16-point right margin as the steppers and the segmented
    // control.
    printerButton_->setFrame(Rect(110, y, kSheetWidth - 126, kRowHeight));
    printerButton_->setTitleColor(Color::black());
    printerButton_->addAction([this](platform::Control&) { selectNextPrinter(); },
                              platform::ControlEventTouchUpInside);
    sheet()->addSubview(printerButton_);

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
    sheet()->addSubview(rangeControl_);

    y += kRowHeight;
    // The From value is 66 wide (110 to 176) so it stops before the first stepper at 180.
    rangeLabel_ = addRow(y, "From", 66);
    rangeSteppers_.push_back(addStepper(180, y, "−", [this] { changeFirstPage(-1); }));
    rangeSteppers_.push_back(addStepper(226, y, "+", [this] { changeFirstPage(1); }));
    auto to = makeLabel(Rect(290, y, 30, kRowHeight), 16, true);
    to->setText("To");
    sheet()->addSubview(to);
    rangeSteppers_.push_back(addStepper(kSheetWidth - 112, y, "−", [this] { changeLastPage(-1); }));
    rangeSteppers_.push_back(addStepper(kSheetWidth - 60, y, "+", [this] { changeLastPage(1); }));
    // refresh touches every control made above, so it runs last.
    refresh();
}

std::shared_ptr<platform::Label> PrintSheet::addRow(double y, const std::string& caption, double valueWidth) {
    auto captionLabel = makeLabel(Rect(16, y, 90, kRowHeight), 16, true);
    captionLabel->setText(caption);
    sheet()->addSubview(captionLabel);
    addSeparator(y + kRowHeight);
    auto value = makeLabel(Rect(110, y, valueWidth, kRowHeight), 16, false);
    sheet()->addSubview(value);
    return value;
}

std::shared_ptr<platform::Button> PrintSheet::addStepper(double x, double y, const std::string& title,
                                                         std::function<void()> action) {
    auto button = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    button->setTitle(title);
    button->setTitleFont(Font::boldSystemFont(20));
    // A 34-high button 10 below the row's top sits centred in the 54-high row.
    button->setFrame(Rect(x, y + 10, 44, 34));
    button->addAction([action = std::move(action)](platform::Control&) { action(); },
                      platform::ControlEventTouchUpInside);
    sheet()->addSubview(button);
    return button;
}

void PrintSheet::selectNextPrinter() {
    if (printers_.empty()) {
        return;
    }
    // Wraps: with three printers, index 2 moves back to 0.
    printerIndex_ = (printerIndex_ + 1) % int(printers_.size());
    options_.printerName = printers_[printerIndex_];
    refresh();
}

void PrintSheet::changeCopies(int delta) {
    // From 99 copies, + stays at 99; from 1, − stays at 1.
    options_.copies = std::clamp(options_.copies + delta, 1, kMaximumCopies);
    refresh();
}

void PrintSheet::setAllPages(bool all) {
    allPages_ = all;
    // The first switch to Range proposes every page, 1 to pageCount; later switches keep the range
    // last set.
    if (!all && options_.fromPage == 0) {
        options_.fromPage = 1;
        options_.toPage = pageCount_;
    }
    refresh();
}

void PrintSheet::changeFirstPage(int delta) {
    // With no pages the clamp's bounds would cross (1 above 0), which std::clamp does not allow.
    if (allPages_ || pageCount_ == 0) {
        return;
    }
    // The first page cannot pass the last: with range 3–3, + leaves 3.
    options_.fromPage = std::clamp(options_.fromPage + delta, 1, options_.toPage);
    refresh();
}

void PrintSheet::changeLastPage(int delta) {
    if (allPages_ || pageCount_ == 0) {
        return;
    }
    // The last page stays between the first and pageCount.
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
    // Print is enabled only with a printer and at least one page, the same test actionTouched
    // makes.
    printButton()->setEnabled(!printers_.empty() && pageCount_ > 0);
}

void PrintSheet::actionTouched() {
    if (printers_.empty() || pageCount_ == 0 || !print_) {
        return;
    }
    auto options = options_;
    if (allPages_) {
        // For All the copy carries 0–0, leaving the stored range for a later switch back.
        options.fromPage = 0;
        options.toPage = 0;
    }
    print_(*this, options);
}

void PrintSheet::cancelTouched() {
    // Only reports; the owner dismisses the sheet.
    if (cancel_) {
        cancel_(*this);
    }
}

} // namespace scribora
