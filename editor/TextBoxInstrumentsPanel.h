#pragma once
// The bar above the keyboard while a text box is edited: the text colour and
// the font (each opening its picker through the popover hub with
// "ShowColorPicker" / "ShowFontPicker" and the button's frame), "-" and "+"
// stepping the size through the tool state's sizes, the horizontal and
// vertical alignments, and Done. Every change lands in the box's
// configuration, the content of its page element.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class TextBoxConfiguration;

class TextBoxInstrumentsPanel : public platform::View {
public:
    static const char* const kShowColorPickerNotification; // "ShowColorPicker"
    static const char* const kShowFontPickerNotification;  // "ShowFontPicker"
    static constexpr double kHeight = 39;
    static constexpr int kHorizontalTag = 10;
    static constexpr int kVerticalTag = 20;

    // Sized for the tool state's interface orientation (1024 wide in landscape, else 768).
    static std::shared_ptr<TextBoxInstrumentsPanel> create();
    explicit TextBoxInstrumentsPanel(const platform::Rect& frame);

    // Not retained: the configuration of the box being edited.
    void setTextBoxConfiguration(const std::shared_ptr<TextBoxConfiguration>& configuration);
    std::shared_ptr<TextBoxConfiguration> textBoxConfiguration() const { return configuration_.lock(); }

    void setDoneSelector(platform::TargetAction<> handler) { doneSelector_ = std::move(handler); }
    void setFontChangeSelector(platform::TargetAction<> handler) { fontChangeSelector_ = std::move(handler); }
    void setHorizontalAligmentSelector(platform::TargetAction<int> handler) {
        horizontalAligmentSelector_ = std::move(handler);
    }
    void setVerticalAligmentSelector(platform::TargetAction<int> handler) {
        verticalAligmentSelector_ = std::move(handler);
    }

    void updateButtons();
    void changeColorButtonTouchSelector();
    void changeFontButtonTouchSelector();
    void decreaseButtonTouchSelector();
    void increaseButtonTouchSelector();
    void horizontalAligmentSelector(platform::Button& sender);
    void verticalAligmentSelector(platform::Button& sender);
    void doneButtonTouchSelector();
    void deselectAllButtons();

    // The index a size step goes to in a table of sizes. A size between two
    // entries steps to the neighbour in the direction of the step; one below
    // or above the table to its first or last entry.
    enum class Step { Down, Up };
    static std::size_t steppedSizeIndex(const std::vector<double>& sizes, double size, Step step);

    const std::shared_ptr<platform::View>& colorView() const { return colorView_; }
    const std::shared_ptr<platform::Button>& changeColorButton() const { return changeColorButton_; }
    const std::shared_ptr<platform::Button>& changeFontButton() const { return changeFontButton_; }
    const std::shared_ptr<platform::Button>& decreaseSizeButton() const { return decreaseSizeButton_; }
    const std::shared_ptr<platform::Button>& increaseSizeButton() const { return increaseSizeButton_; }
    const std::shared_ptr<platform::Label>& fontSizeLabel() const { return fontSizeLabel_; }
    const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
    const std::shared_ptr<platform::Button>& doneButton() const { return doneButton_; }

protected:
    void didCreate() override;

private:
    void stepSize(Step step);
    std::shared_ptr<platform::Button> makeAlignmentButton(int tag, double x, const std::string& normal,
                                                          const std::string& active);

    std::shared_ptr<platform::ImageView> background_;
    std::shared_ptr<platform::View> colorView_;
    std::shared_ptr<platform::Button> changeColorButton_;
    std::shared_ptr<platform::Button> changeFontButton_;
    std::shared_ptr<platform::Button> decreaseSizeButton_;
    std::shared_ptr<platform::Button> increaseSizeButton_;
    std::shared_ptr<platform::Label> fontSizeLabel_;
    std::shared_ptr<platform::View> containerView_;
    std::shared_ptr<platform::Button> doneButton_;
    platform::TargetAction<> doneSelector_;
    platform::TargetAction<> fontChangeSelector_;
    platform::TargetAction<int> horizontalAligmentSelector_;
    std::weak_ptr<TextBoxConfiguration> configuration_;
    platform::TargetAction<int> verticalAligmentSelector_;
};

} // namespace scribora
