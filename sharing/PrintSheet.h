#pragma once
// The print dialog: a sheet over a dimmed screen with Cancel and Print on
// its bar and the job's options: the printer (a tap moves to the next one
// CUPS lists), the number of copies and the pages, all or a range, each
// number set with its − and + buttons.
//
// The sheet only collects the options; its owner prints and dismisses it.

#include "platform/services/PrintService.h"
#include "sharing/SheetView.h"

#include <functional>

namespace platform {
class Button;
class Label;
class SegmentedControl;
} // namespace platform

namespace scribora {

class PrintSheet : public SheetView {
public:
    using PrintHandler = std::function<void(PrintSheet& sheet, const platform::PrintOptions& options)>;
    using CancelHandler = std::function<void(PrintSheet& sheet)>;

    static constexpr double kSheetWidth = 440;
    static constexpr double kSheetHeight = 270;
    static constexpr double kRowHeight = 54;
    static constexpr int kMaximumCopies = 99;

    PrintSheet(const platform::Rect& frame, std::vector<std::string> printers, int pageCount);

    const platform::PrintOptions& options() const { return options_; }
    const std::vector<std::string>& printers() const { return printers_; }
    int pageCount() const { return pageCount_; }

    void setPrintHandler(PrintHandler handler) { print_ = std::move(handler); }
    void setCancelHandler(CancelHandler handler) { cancel_ = std::move(handler); }

    // The user's steps (the controls' actions).
    void selectNextPrinter();
    void changeCopies(int delta);
    void setAllPages(bool all);
    void changeFirstPage(int delta);
    void changeLastPage(int delta);
    void printTouched() { actionTouched(); }
    void cancelTouched() override;

    const std::shared_ptr<platform::Button>& printButton() const { return actionButton(); }
    const std::shared_ptr<platform::Button>& printerButton() const { return printerButton_; }

protected:
    void didCreate() override;
    void actionTouched() override;

private:
    std::shared_ptr<platform::Label> addRow(double y, const std::string& caption, double valueWidth = 150);
    std::shared_ptr<platform::Button> addStepper(double x, double y, const std::string& title,
                                                 std::function<void()> action);
    void refresh();

    std::vector<std::string> printers_;
    int pageCount_;
    int printerIndex_ = 0;
    bool allPages_ = true;
    platform::PrintOptions options_;
    PrintHandler print_;
    CancelHandler cancel_;

    std::shared_ptr<platform::Button> printerButton_;
    std::shared_ptr<platform::Label> copiesLabel_;
    std::shared_ptr<platform::SegmentedControl> rangeControl_;
    std::shared_ptr<platform::Label> rangeLabel_;
    std::vector<std::shared_ptr<platform::Button>> rangeSteppers_;
};

} // namespace scribora
