/*
 * A text element on a page: a container with a non-scrolling text view, a still that draws that
 * text view while unfocused, and handles. A first touch focuses it (border, handles, keyboard and
 * orientation observers), and a later tap without a move or resize starts editing with an
 * instruments panel as the input accessory; drags move or resize it. Font, colour, alignment and
 * text go into the element's configuration as they change. Losing focus with empty text removes
 * the box from its page.
 */
#include "editor/TextBox.h"

#include "editor/TextBoxInstrumentsPanel.h"
#include "editor/ToolsManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using platform::Point;
using platform::Rect;
using platform::Size;

const char* const TextBox::kZoomRefusal = "You can't edit in Zoom mode";
const char* const TextBox::kChangeCursorPositionNotification = "ChangeCursorPosition";
// Observed only while the box is focused.
const char* const TextBox::kOrientationWillChangeNotification = "DeviceOrientationWillChangeNotification";
const char* const TextBox::kOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

namespace {

// The still of an unfocused box: the text view drawn as it is, so a page
// rendered into a PDF keeps its text as text.
class TextBoxStill : public platform::View {
public:
    using View::View;
    void setSource(const std::shared_ptr<platform::View>& source) { source_ = source; }
    // Renders the source afresh at each redraw, and makeScreenShot asks for a redraw, so the still
    // shows the latest text; it draws nothing once the text view is freed.
    void drawRect(platform::GraphicsContext& context, const Rect&) override {
        if (auto source = source_.lock()) {
            source->renderInContext(context);
        }
    }

private:
    // Weak, so the still does not keep the text view alive.
    std::weak_ptr<platform::View> source_;
};

// Stored alignment codes: 1 is centre, 2 is right, and 0 or any other value is left.
platform::TextAlignment alignmentOf(int value) {
    switch (value) {
    case 1:
        return platform::TextAlignment::Center;
    case 2:
        return platform::TextAlignment::Right;
    default:
        return platform::TextAlignment::Left;
    }
}

void post(const char* name, platform::NotificationObject object = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

} // namespace

// Making

std::shared_ptr<TextBox> TextBox::create(const Rect& frame, std::shared_ptr<Page> page) {
    auto& tools = ToolsManager::sharedToolsManager();
    auto last = tools.lastTextBoxConfiguration();
    // A new box copies the last focused box's settings, so its style carries over, but starts with
    // empty text.
    auto configuration = last ? last->copy() : tools.defaultTextBoxConfiguration();
    configuration->setTextValue(std::string());
    auto element = addNewElement(StoreElement::TextBox, frame, page, configuration);
    return View::create<TextBox>(frame, std::move(page), std::move(element));
}

std::shared_ptr<TextBox> TextBox::createWithElement(std::shared_ptr<StoreElement> element,
                                                    std::shared_ptr<Page> page) {
    const Rect frame = element->elementFrame();
    auto box = View::create<TextBox>(frame, std::move(page), std::move(element));
    // Starts out showing the still, as an unfocused box does.
    box->makeScreenShot();
    return box;
}

TextBox::TextBox(const Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element)
    : PageBox(frame, std::move(page), std::move(element)) {}

TextBox::~TextBox() {
    // Drops every notification registration this box made.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<TextBox> TextBox::self() {
    return std::static_pointer_cast<TextBox>(shared_from_this());
}

void TextBox::didCreate() {
    setOpaque(false);
    setBackgroundColor(platform::Color::clear());
    setAutoresizingMask(platform::AutoresizingFlexibleMargins);
    setAutoresizesSubviews(true);
    if (!storeElement()->textBoxConfiguration()) {
        // A type-0 element read without settings still gets a box that works.
        storeElement()->setElementContent(ToolsManager::sharedToolsManager().defaultTextBoxConfiguration());
    }
    buildViews();
}

void TextBox::buildViews() {
    // m1_ is half the delete handle's width and m2_ half the resize handle's plus kHandleMargin;
    // the content is inset by them to leave room for the handles. With m1 10 and m2 15, a 200 ×
    // 100 box gets content at (10, 10), 175 × 75, with no side below 0.
    m1_ = std::floor(platform::imageNamed(kDeleteHandle).size().width / 2);
    m2_ = std::floor(platform::imageNamed(kResizeHandle).size().width / 2 + kHandleMargin);
    const double w = bounds().width(), h = bounds().height();
    const Rect content(m1_, m1_, std::max(0.0, w - m1_ - m2_), std::max(0.0, h - m1_ - m2_));

    textViewContainer_ = View::create(content);
    textViewContainer_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    textViewContainer_->setAutoresizesSubviews(true);
    textViewContainer_->setOpaque(false);
    addSubview(textViewContainer_);

    // The text view fills the container and resizes with it; with scrolling off, vertical
    // alignment is done through the content offset.
    textView_ = View::create<platform::TextView>(Rect(0, 0, content.width(), content.height()));
    textView_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    textView_->setOpaque(false);
    textView_->setBackgroundColor(platform::Color::clear());
    textView_->setScrollEnabled(false);
    textView_->setContentMode(platform::ContentMode::Redraw);
    // Touches go to the box (for moving and focusing) until startEdit turns interaction on.
    textView_->setUserInteractionEnabled(false);
    textView_->setBorderColor(platform::Color::fromWhite(2.0 / 3));
    const auto configuration = textBoxConfiguration();
    textView_->setFont(configuration->fontValue().value_or(platform::Font("HelveticaNeue", 20)));
    textView_->setTextColor(configuration->textColor().value_or(platform::Color::black()));
    textView_->setTextAlignment(alignmentOf(configuration->textAligmentValue()));
    textView_->setText(configuration->textValue().value_or(""));
    textView_->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self()));
    // Held weakly so the text view's callback does not keep its own box alive.
    std::weak_ptr<TextBox> weak = self();
    textView_->setContentSizeObserver([weak](platform::TextView&) {
        if (auto box = weak.lock()) {
            box->applyVerticalAlignment();
        }
    });
    textViewContainer_->addSubview(textView_);

    auto still = View::create<TextBoxStill>(content);
    still->setSource(textView_);
    still->setOpaque(false);
    // The still and the container are swapped by alpha, never removed; the still stays hidden
    // until makeScreenShot.
    still->setAlpha(0);
    still->setUserInteractionEnabled(false);
    still->setAutoresizingMask(platform::AutoresizingFlexibleMargins | platform::AutoresizingFlexibleSize);
    screenShot_ = still;
    addSubview(screenShot_);

    makeHandles(content);
    applyVerticalAlignment();
}

// Configuration

std::shared_ptr<TextBoxConfiguration> TextBox::textBoxConfiguration() const {
    return storeElement() ? storeElement()->textBoxConfiguration() : nullptr;
}

void TextBox::setFont(const platform::Font& font) {
    // The configuration first, then the view, then the cursor height, which depends on the font.
    textBoxConfiguration()->setFontValue(font);
    textView_->setFont(font);
    updateCursorPosition();
}

void TextBox::setTextColor(const platform::Color& color) {
    textBoxConfiguration()->setTextColor(color);
    textView_->setTextColor(color);
}

// Reads the font back from the configuration; with none set, the view keeps its current font.
void TextBox::fontChanged() {
    if (auto font = textBoxConfiguration()->fontValue()) {
        textView_->setFont(*font);
    }
}

void TextBox::horizontalAligmentSelector(int value) {
    textBoxConfiguration()->setTextAligmentValue(value);
    textView_->setTextAlignment(alignmentOf(value));
}

void TextBox::verticalAligmentSelector(int value) {
    textBoxConfiguration()->setTextVerticalAligmentValue(value);
    applyVerticalAlignment();
    updateCursorPosition();
}

void TextBox::doneSelector() {
    textView_->resignFirstResponder();
}

std::shared_ptr<TextBoxInstrumentsPanel> TextBox::getInstrumentPanel() const {
    return bar_;
}

// Code 0 (top) gives no offset, 1 centres less half the top inset, and 2 sits at the bottom.
// Bounds 100, content 40 and inset 8 give 26 for 1 and 60 for 2; content taller than the bounds
// gives 0. Any other code gives no value, and the offset is left as it is.
std::optional<double> TextBox::verticalOffset(int alignment, double boundsHeight, double contentHeight,
                                              double insetTop) {
    switch (alignment) {
    case 0:
        return 0.0;
    case 1:
        return std::max(0.0, (boundsHeight - contentHeight) / 2 - insetTop / 2);
    case 2:
        return std::max(0.0, boundsHeight - contentHeight);
    default:
        return std::nullopt;
    }
}

void TextBox::applyVerticalAlignment() {
    const auto t =
        verticalOffset(textBoxConfiguration()->textVerticalAligmentValue(), textView_->bounds().height(),
                       textView_->contentSize().height, textView_->contentInset().top);
    if (t) {
        textView_->setContentOffset({0, -*t});
    }
}

// Focus and editing

bool TextBox::isEditing() const {
    return textView_->isFirstResponder();
}

void TextBox::setIsFocuseEnabled(bool enabled) {
    // Repeating the current state does nothing, so observers are never added twice.
    if (enabled == focused_) {
        return;
    }
    focused_ = enabled;
    textView_->setBorderWidth(enabled ? 1 : 0);
    showHandles(enabled);
    if (enabled) {
        // The focused box's settings become the template for the next new box.
        ToolsManager::sharedToolsManager().setLastTextBoxConfiguration(textBoxConfiguration());
        screenShot_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
        removeScreenShot();
        observeKeyboard(true);
        auto center = self();
        platform::NotificationCenter::defaultCenter().addObserver(
            center, [](TextBox& box, const platform::Notification&) { box.willChangeOrientation(); },
            kOrientationWillChangeNotification);
        platform::NotificationCenter::defaultCenter().addObserver(
            center, [](TextBox& box, const platform::Notification&) { box.didChangeOrientation(); },
            kOrientationDidChangeNotification);
    } else {
        stopObservingAll();
        if (textView_->text().empty()) {
            // Keeps the box alive through its own removal.
            auto keep = self();
            textView_->resignFirstResponder();
            // An emptied box is deleted when it loses focus, and the method returns before
            // focuseChanged.
            deleteButtonTouchSelector();
            stopBeingEditingBox();
            return;
        }
        screenShot_->setAutoresizingMask(platform::AutoresizingFlexibleMargins |
                                         platform::AutoresizingFlexibleSize);
        textView_->resignFirstResponder();
        makeScreenShot();
        stopBeingEditingBox();
    }
    focuseChanged();
}

void TextBox::startEdit() {
    removeScreenShot();
    textView_->setUserInteractionEnabled(true);
    // Each edit session gets a fresh panel wired to this box; it stays in bar_ until the next
    // startEdit.
    bar_ = TextBoxInstrumentsPanel::create();
    auto box = self();
    bar_->setDoneSelector({box, &TextBox::doneSelector});
    bar_->setFontChangeSelector({box, &TextBox::fontChanged});
    bar_->setHorizontalAligmentSelector({box, &TextBox::horizontalAligmentSelector});
    bar_->setVerticalAligmentSelector({box, &TextBox::verticalAligmentSelector});
    bar_->setTextBoxConfiguration(textBoxConfiguration());
    textView_->setInputAccessoryView(bar_);
    textView_->becomeFirstResponder();
    // This also marks the box as the editing box and posts the cursor notification.
    updateCursorPosition();
}

void TextBox::stopBeingEditingBox() {
    auto& tools = ToolsManager::sharedToolsManager();
    // Clears the shared editing box only if it is this one, so another box's claim is left alone.
    if (tools.editingTextBox().get() == this) {
        tools.setEditingTextBox(nullptr);
    }
}

void TextBox::observeKeyboard(bool observe) {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (!observe) {
        // Removes only the keyboard registration; the orientation observers stay.
        center.removeObserver(this, platform::Keyboard::kWillHideNotification);
        return;
    }
    auto box = self();
    center.addObserver(
        box, [](TextBox& b, const platform::Notification&) { b.keyboardWillHide(); },
        platform::Keyboard::kWillHideNotification);
}

void TextBox::stopObservingAll() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void TextBox::keyboardWillHide() {
    // Touches go to the box again (move, resize, a tap to edit) while it stays focused.
    textView_->setUserInteractionEnabled(false);
}

void TextBox::willChangeOrientation() {
    // Between the will and did notifications keyboardWillHide is not called, so the text view
    // keeps its interaction through a rotation.
    observeKeyboard(false);
}

void TextBox::didChangeOrientation() {
    observeKeyboard(true);
}

// Turns input off and hides the live text behind the still, which redraws to show the current
// text.
void TextBox::makeScreenShot() {
    textView_->setUserInteractionEnabled(false);
    screenShot_->setNeedsDisplay();
    screenShot_->setAlpha(1);
    textViewContainer_->setAlpha(0);
}

void TextBox::removeScreenShot() {
    textViewContainer_->setAlpha(1);
    screenShot_->setAlpha(0);
}

// Typing and the cursor

double TextBox::grownHeight(double contentHeight, double m1, double m2, double layerHeight) {
    // Content plus both margins, capped at the layer height: content 300 with margins 10 and 15
    // gives 325 on a 1024 layer and 320 on a 320 layer.
    return std::min(contentHeight + m1 + m2, layerHeight);
}

void TextBox::textViewDidChange(platform::TextView& textView) {
    const double contentHeight = textView.contentSize().height;
    if (contentHeight > textView.bounds().height()) {
        const double layerHeight = superview() ? superview()->bounds().height() : contentHeight + m1_ + m2_;
        const double height = grownHeight(contentHeight, m1_, m2_, layerHeight);
        // Only grows; shorter text never shrinks the box.
        if (height > frame().height()) {
            setFrame(Rect(frame().origin, {frame().width(), height}));
        }
    }
    textBoxConfiguration()->setTextValue(textView.text());
    updateCursorPosition();
    storeFrame();
}

void TextBox::textViewDidChangeSelection(platform::TextView&) {
    updateCursorPosition();
}

void TextBox::updateCursorPosition() {
    const auto range = textView_->selectedRange();
    cursorHeightPosition_ = 0;
    if (textView_->hasText()) {
        // The cursor height is the height the text before the cursor takes when laid out in the
        // content size; it is 0 at the start and with no text.
        const std::string before = textView_->textInRange({0, range.location});
        const Size content = textView_->contentSize();
        cursorHeightPosition_ =
            before.empty() ? 0 : platform::sizeWithFont(before, textView_->font(), content).height;
    }
    // Every cursor change claims the editing box, including calls from setFont and
    // verticalAligmentSelector.
    ToolsManager::sharedToolsManager().setEditingTextBox(self());
    post(kChangeCursorPositionNotification,
         platform::NotificationDictionary{{"Type", std::string("Keyboard")}});
}

// Keeping the box on the layer

Rect TextBox::sizeChecked(const Rect& frame, Size layer) {
    // Clamps width and height to the layer and keeps the origin: a 500 × 900 frame on a 768 × 800
    // layer becomes 500 × 800.
    return Rect(frame.origin, {std::min(frame.width(), layer.width), std::min(frame.height(), layer.height)});
}

void TextBox::checkSize() {
    slideToSize(sizeChecked(frame(), layerFrame().size));
}

// Deleting

void TextBox::deleteButtonTouchSelector() {
    okSelector();
}

void TextBox::okSelector() {
    // removeFromPage may drop the other owners; this local keeps the box alive until the method
    // returns.
    auto keep = self();
    ToolsManager::sharedToolsManager().prepareNewTextBoxConfiguration();
    stopObservingAll();
    if (textView_->isFirstResponder()) {
        textView_->resignFirstResponder();
    }
    stopBeingEditingBox();
    removeFromPage();
}

// Touches

void TextBox::touchesBegan(const platform::TouchSet& touches, const platform::Event&) {
    // While editing is refused, touches are ignored; only touchesEnded shows the refusal.
    if (!ToolsManager::sharedToolsManager().canEdit()) {
        return;
    }
    beginTouchAt(touches.anyObject()->locationInView(this));
}

void TextBox::touchesMoved(const platform::TouchSet& touches, const platform::Event&) {
    if (!ToolsManager::sharedToolsManager().canEdit()) {
        return;
    }
    const Point p = touches.anyObject()->locationInView(this);
    // Deltas from where the touch went down, in the box's coordinates, truncated toward zero. A
    // resize adds them to the starting size, with at least kMinimumWidth × kMinimumHeight; a move
    // adds them to the centre, and the box then follows the finger.
    const double dx = std::trunc(p.x - firstTouchPoint_.x), dy = std::trunc(p.y - firstTouchPoint_.y);
    if (isSizeChanging_) {
        setFrame(Rect(frame().origin, {std::max(beginSize_.width + dx, kMinimumWidth),
                                       std::max(beginSize_.height + dy, kMinimumHeight)}));
    } else if (focused_) {
        setCenter({center().x + dx, center().y + dy});
        wasMoved_ = true;
    }
    storeFrame();
}

void TextBox::touchesEnded(const platform::TouchSet&, const platform::Event&) {
    if (!ToolsManager::sharedToolsManager().canEdit()) {
        platform::StatusBarOverlay::sharedOverlay()->showErrorMessage(kZoomRefusal, kZoomMessageDuration,
                                                                      true);
        return;
    }
    // The flags are read and then cleared, so the next touch starts fresh.
    const bool moved = wasMoved_, resized = isSizeChanging_;
    wasMoved_ = false;
    isSizeChanging_ = false;
    // A plain tap on a focused box edits it; any touch on an unfocused box, resized or not,
    // focuses it.
    if (!moved && !resized && focused_) {
        startEdit();
    } else if (!focused_) {
        setIsFocuseEnabled(true);
    }
    if (moved) {
        checkPosition();
    }
    if (resized) {
        checkSize();
    }
}

void TextBox::touchesCancelled(const platform::TouchSet&, const platform::Event&) {
    // A cancelled touch resets the flags without focusing, editing or checking the frame.
    wasMoved_ = false;
    isSizeChanging_ = false;
}

} // namespace scribora
