#pragma once
// One text box on a page (element type 0): its configuration (text, font,
// colour, alignments) is the content of its page element itself, and its
// frame is written into the element whenever it changes. Unfocused it shows
// its text as a still; focused it shows the live text with a border and the
// delete and resize handles; a second tap opens the keyboard with the
// text-box bar. A box left empty is removed when it loses focus. While the
// page is zoomed it refuses editing with "You can't edit in Zoom mode".

#include "editor/PageBox.h"
#include "editor/TextBoxEditing.h"
#include "platform/ui/TextView.h"

#include <memory>

namespace platform {
struct Notification;
}

namespace scribora {

class TextBoxInstrumentsPanel;

class TextBox : public PageBox, public TextBoxEditing, public platform::TextViewDelegate {
public:
    static constexpr platform::Size kNewSize{400, 200};
    static constexpr double kMinimumWidth = 100;
    static constexpr double kMinimumHeight = 25;
    static constexpr double kZoomMessageDuration = 2.0;
    static const char* const kZoomRefusal;                      // "You can't edit in Zoom mode"
    static const char* const kChangeCursorPositionNotification; // "ChangeCursorPosition"
    static const char* const kOrientationWillChangeNotification;
    static const char* const kOrientationDidChangeNotification;

    // A new box whose element (empty text, the last configuration's settings)
    // joins the page at once.
    static std::shared_ptr<TextBox> create(const platform::Rect& frame, std::shared_ptr<Page> page);
    // A box showing a stored element, as a still until it is focused.
    static std::shared_ptr<TextBox> createWithElement(std::shared_ptr<StoreElement> element,
                                                      std::shared_ptr<Page> page);

    TextBox(const platform::Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element);
    ~TextBox() override;

    void setIsFocuseEnabled(bool enabled) override;
    // Opens the keyboard on the box, with a new bar.
    void startEdit();
    bool isEditing() const;

    // TextBoxEditing
    std::shared_ptr<TextBoxConfiguration> textBoxConfiguration() const override;
    void setFont(const platform::Font& font) override;
    void setTextColor(const platform::Color& color) override;
    std::shared_ptr<TextBoxInstrumentsPanel> getInstrumentPanel() const override;
    double cursorHeightPosition() const override { return cursorHeightPosition_; }

    // The bar's handlers.
    void fontChanged();
    void horizontalAligmentSelector(int value);
    void verticalAligmentSelector(int value);
    void doneSelector();

    void updateCursorPosition();
    void checkSize();
    void deleteButtonTouchSelector() override;
    void okSelector();
    void makeScreenShot();
    void removeScreenShot();
    void keyboardWillHide();
    void willChangeOrientation();
    void didChangeOrientation();

    // TextViewDelegate
    void textViewDidChange(platform::TextView& textView) override;
    void textViewDidChangeSelection(platform::TextView& textView) override;

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

    // The height typing grows a box to: the content and both margins, so the
    // last line shows whole; never more than the layer.
    static double grownHeight(double contentHeight, double m1, double m2, double layerHeight);
    // The text view's vertical offset for an alignment (none for an unknown one).
    static std::optional<double> verticalOffset(int alignment, double boundsHeight, double contentHeight,
                                                double insetTop);
    // The frame checkSize gives: no side longer than the layer's, origin kept.
    static platform::Rect sizeChecked(const platform::Rect& frame, platform::Size layer);

    const std::shared_ptr<platform::TextView>& textView() const { return textView_; }
    const std::shared_ptr<platform::View>& screenShot() const { return screenShot_; }
    double topLeftMargin() const { return m1_; }
    double bottomRightMargin() const { return m2_; }

protected:
    void didCreate() override;

private:
    void buildViews();
    void applyVerticalAlignment();
    void observeKeyboard(bool observe);
    void stopObservingAll();
    void stopBeingEditingBox();
    std::shared_ptr<TextBox> self();

    std::shared_ptr<platform::View> textViewContainer_;
    std::shared_ptr<platform::View> screenShot_;
    std::shared_ptr<platform::TextView> textView_;
    std::shared_ptr<TextBoxInstrumentsPanel> bar_;
    double m1_ = 0;
    double m2_ = 0;
    double cursorHeightPosition_ = 0;
};

} // namespace scribora
