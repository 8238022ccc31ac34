#pragma once
// A form sheet over a dimmed screen: a white sheet in the middle of its host
// with a bar holding Cancel on the left, a title, and the sheet's action
// (Send, Print) on the right. Touches on the dimmed part stop there. The
// mail composer and the print dialog are sheets.

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
} // namespace platform

namespace scribora {

class SheetView : public platform::View {
public:
    static constexpr double kBarHeight = 44;

    // Covers the whole of `host` with the sheet in its middle.
    void presentInView(const std::shared_ptr<platform::View>& host);
    virtual void dismiss();

    const std::shared_ptr<platform::View>& sheet() const { return sheet_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<platform::Button>& actionButton() const { return actionButton_; }

    void layoutSubviews() override;
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override {}
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override {}

protected:
    SheetView(const platform::Rect& frame, platform::Size sheetSize, std::string actionTitle);
    // Builds the sheet and its bar; subclasses add their content after it.
    void didCreate() override;
    virtual void cancelTouched() = 0;
    virtual void actionTouched() = 0;

    // A grey caption or black value label, clear behind.
    static std::shared_ptr<platform::Label> makeLabel(const platform::Rect& frame, double fontSize,
                                                      bool caption);
    // A hairline across the sheet whose bottom is at `bottom`.
    void addSeparator(double bottom);

private:
    platform::Size sheetSize_;
    std::string actionTitle_;
    std::shared_ptr<platform::View> sheet_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> cancelButton_;
    std::shared_ptr<platform::Button> actionButton_;
};

} // namespace scribora
