/*
 * Builds the text-box bar and keeps its controls in step with a configuration it only observes.
 * didCreate lays out the colour swatch and its button, the font button, the size stepper with its
 * label, six alignment buttons tagged 10–12 and 20–22 in a group anchored to the right, and Done.
 * A tap does one of three things: it posts a picker notification, it steps the configuration's
 * font size here, or it calls the owner's handlers given through the setters. After each local
 * change, updateButtons redraws selection, enablement, titles and swatch from the configuration.
 */
#include "editor/TextBoxInstrumentsPanel.h"

#include "editor/ResizableImage.h"
#include "editor/ToolsManager.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <string>

namespace scribora {

using platform::Button;
using platform::Rect;

const char* const TextBoxInstrumentsPanel::kShowColorPickerNotification = "ShowColorPicker";
const char* const TextBoxInstrumentsPanel::kShowFontPickerNotification = "ShowFontPicker";

namespace {

// Height of the colour and Done buttons; y0 centres this height in the bar and is the top of the
// whole row.
constexpr double kButtonHeight = 30;
// Width of the size label and also the gap left between "-" and "+", so the label fills that gap
// exactly.
constexpr double kSizeGap = 70;
// Six alignment buttons placed 43 apart: 6 × 43 = 258.
constexpr double kGroupWidth = 258;
// Done ends kDoneInset from the right edge: with a 1024-wide bar its x is 1024 − 74 − 7 = 943.
constexpr double kDoneWidth = 74;
constexpr double kDoneInset = 7;
// Sizes are doubles parsed from strings, so every match against the table uses this tolerance
// instead of equality.
constexpr double kSizeTolerance = 1e-6;

// Stretches only horizontally: the left and right caps keep their width and there are no vertical
// insets.
platform::Image stretched(const char* name, double left, double right) {
    return resizableImageWithInsets(platform::imageNamed(name), platform::EdgeInsets{0, left, 0, right});
}

// Keeps the tool state's order; std::stod throws on a string that isn't a number. The stepping and
// enabling logic take front as smallest and back as largest, so the table must be ascending.
std::vector<double> sizesTable() {
    std::vector<double> sizes;
    for (const auto& size : ToolsManager::sharedToolsManager().getFontsSizes()) {
        sizes.push_back(std::stod(size));
    }
    return sizes;
}

// Falls back to the default configuration's font, then to a default-constructed Font when neither
// has one.
platform::Font fontOf(const TextBoxConfiguration& configuration) {
    return configuration.fontValue().value_or(
        ToolsManager::sharedToolsManager().defaultTextBoxConfiguration()->fontValue().value_or(
            platform::Font()));
}

} // namespace

// Orientation 3 or 4 gives a width of 1024 and any other value 768; the height is kHeight.
std::shared_ptr<TextBoxInstrumentsPanel> TextBoxInstrumentsPanel::create() {
    const int orientation = ToolsManager::sharedToolsManager().currentInterfaceOrientation();
    const double width = (orientation == 3 || orientation == 4) ? 1024 : 768;
    return View::create<TextBoxInstrumentsPanel>(Rect(0, 0, width, kHeight));
}

TextBoxInstrumentsPanel::TextBoxInstrumentsPanel(const Rect& frame) : View(frame) {}

// Needs shared_from_this for the button targets, so this runs after construction and not in the
// constructor.
void TextBoxInstrumentsPanel::didCreate() {
    setClipsToBounds(true);
    setOpaque(false);
    setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    setAutoresizesSubviews(true);
    setContentMode(platform::ContentMode::Top);
    // With h = 39, y0 = (39 − 30) / 2 = 4.5, the top shared by the row's buttons.
    const double wb = bounds().width(), h = bounds().height();
    const double y0 = (h - kButtonHeight) / 2;
    auto self = std::static_pointer_cast<TextBoxInstrumentsPanel>(shared_from_this());

    // The 49-high background is centred, so on a 39-high bar it overhangs by 5 at top and bottom
    // and clipsToBounds trims it.
    background_ = View::create<platform::ImageView>(Rect(0, (h - 49) / 2, wb, 49));
    background_->setImage(stretched("bar_bg.png", 4, 0));
    background_->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    addSubview(background_);

    const auto colorImage = platform::imageNamed("color_selector.png");
    const platform::Size wc = colorImage.size();
    const double hn = platform::imageNamed("normal_btn.png").size().height;

    // The swatch is 2 inside the colour button on each side and is added first, so it lies under
    // the button's image, which frames it.
    colorView_ = View::create(Rect(22, y0 + 2, wc.width - 4, wc.height - 4));
    addSubview(colorView_);
    changeColorButton_ =
        View::create<Button>(platform::ButtonType::Custom, Rect(20, y0, wc.width, wc.height));
    changeColorButton_->setImage(colorImage);
    changeColorButton_->addTarget(self, &TextBoxInstrumentsPanel::changeColorButtonTouchSelector,
                                  platform::ControlEventTouchUpInside);
    addSubview(changeColorButton_);

    const auto normal = stretched("normal_btn.png", 6, 6);
    const auto pressed = stretched("over_btn.png", 6, 6);
    // Each plain button gets the stretchable normal and pressed backgrounds and is already a
    // subview when returned.
    const auto plainButton = [&](const Rect& frame) {
        auto button = View::create<Button>(platform::ButtonType::Custom, frame);
        button->setBackgroundImage(normal, platform::ControlStateNormal);
        button->setBackgroundImage(pressed, platform::ControlStateHighlighted);
        addSubview(button);
        return button;
    };
    // Controls chain from the previous one's right edge with gaps of 20; the font button is 169
    // wide.
    changeFontButton_ = plainButton(Rect(changeColorButton_->frame().maxX() + 20, y0, 169, hn));
    changeFontButton_->setTitleFont(platform::Font("Helvetica", 12));
    changeFontButton_->addTarget(self, &TextBoxInstrumentsPanel::changeFontButtonTouchSelector,
                                 platform::ControlEventTouchUpInside);

    decreaseSizeButton_ = plainButton(Rect(changeFontButton_->frame().maxX() + 20, y0, wc.width, hn));
    decreaseSizeButton_->setTitle("-");
    decreaseSizeButton_->setTitleFont(platform::Font("Helvetica-Bold", 15));
    decreaseSizeButton_->addTarget(self, &TextBoxInstrumentsPanel::decreaseButtonTouchSelector,
                                   platform::ControlEventTouchUpInside);
    // The kSizeGap left open between "-" and "+" is where fontSizeLabel_ goes.
    increaseSizeButton_ = plainButton(Rect(decreaseSizeButton_->frame().maxX() + kSizeGap, y0, wc.width, hn));
    increaseSizeButton_->setTitle("+");
    increaseSizeButton_->setTitleFont(platform::Font("Helvetica-Bold", 15));
    increaseSizeButton_->addTarget(self, &TextBoxInstrumentsPanel::increaseButtonTouchSelector,
                                   platform::ControlEventTouchUpInside);

    // Spans from "-"'s right edge for kSizeGap, at the buttons' top and height.
    fontSizeLabel_ = View::create<platform::Label>(Rect(decreaseSizeButton_->frame().maxX(),
                                                        decreaseSizeButton_->frame().minY(), kSizeGap,
                                                        increaseSizeButton_->frame().height()));
    fontSizeLabel_->setFont(platform::Font("Helvetica-Bold", 15));
    fontSizeLabel_->setTextColor(platform::Color::white());
    fontSizeLabel_->setTextAlignment(platform::TextAlignment::Center);
    fontSizeLabel_->setBackgroundColor(platform::Color::clear());
    addSubview(fontSizeLabel_);

    // Placed 20 left of an 81-wide strip, Done's 74 plus its 7 inset; its flexible left margin
    // keeps that distance as the bar widens. With 768: 768 − 81 − 20 − 258 = 409.
    containerView_ = View::create(Rect(wb - 81 - 20 - kGroupWidth, 0, kGroupWidth, h));
    containerView_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    addSubview(containerView_);
    // A tag is its group's base plus the alignment value: 10–12 horizontal, 20–22 vertical.
    // updateButtons and both selectors depend on this arithmetic.
    const struct {
        int tag;
        const char* normal;
        const char* active;
    } alignments[] = {{10, "left_unactive.png", "left_active.png"},
                      {11, "center_unactive.png", "center_active.png"},
                      {12, "right_unactive.png", "right_active.png"},
                      {20, "up_unactive.png", "up_active.png"},
                      {21, "center_height_unactive.png", "center_height_active.png"},
                      {22, "down_align_unactive.png", "down_align_active.png"}};
    // Buttons follow the table order 43 apart, so the sixth starts at x = 215.
    double x = 0;
    for (const auto& alignment : alignments) {
        makeAlignmentButton(alignment.tag, x, alignment.normal, alignment.active);
        x += 43;
    }

    doneButton_ = View::create<Button>(platform::ButtonType::Custom,
                                       Rect(wb - kDoneWidth - kDoneInset, y0, kDoneWidth, kButtonHeight));
    doneButton_->setBackgroundImage(stretched("blue_btn.png", 6, 6), platform::ControlStateNormal);
    doneButton_->setBackgroundImage(stretched("blue_btn_over.png", 6, 6), platform::ControlStateHighlighted);
    doneButton_->setTitle("Done");
    doneButton_->setTitleFont(platform::Font("Helvetica-Bold", 12));
    doneButton_->setTitleShadowColor(platform::Color::fromWhite(0, 0.5));
    doneButton_->setTitleShadowOffset({0, -1});
    doneButton_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    doneButton_->addTarget(self, &TextBoxInstrumentsPanel::doneButtonTouchSelector,
                           platform::ControlEventTouchUpInside);
    addSubview(doneButton_);
}

// Centred on kHeight, not on the container's bounds. The active image serves both highlighted and
// selected, so the chosen alignment looks pressed. Tags below kVerticalTag go to the horizontal
// selector.
std::shared_ptr<Button> TextBoxInstrumentsPanel::makeAlignmentButton(int tag, double x,
                                                                     const std::string& normal,
                                                                     const std::string& active) {
    const auto normalImage = platform::imageNamed(normal);
    const auto activeImage = platform::imageNamed(active);
    const platform::Size size = normalImage.size();
    auto button = View::create<Button>(platform::ButtonType::Custom,
                                       Rect(x, (kHeight - size.height) / 2, size.width, size.height));
    button->setTag(tag);
    button->setImage(normalImage, platform::ControlStateNormal);
    button->setImage(activeImage, platform::ControlStateHighlighted);
    button->setImage(activeImage, platform::ControlStateSelected);
    button->setAutoresizingMask(platform::AutoresizingFlexibleTopMargin);
    // containerView_ must already exist, so this may only run from didCreate after it is made.
    auto self = std::static_pointer_cast<TextBoxInstrumentsPanel>(shared_from_this());
    if (tag < kVerticalTag) {
        button->addTarget<TextBoxInstrumentsPanel, Button>(
            self, &TextBoxInstrumentsPanel::horizontalAligmentSelector, platform::ControlEventTouchUpInside);
    } else {
        button->addTarget<TextBoxInstrumentsPanel, Button>(
            self, &TextBoxInstrumentsPanel::verticalAligmentSelector, platform::ControlEventTouchUpInside);
    }
    containerView_->addSubview(button);
    return button;
}

void TextBoxInstrumentsPanel::setTextBoxConfiguration(
    const std::shared_ptr<TextBoxConfiguration>& configuration) {
    configuration_ = configuration;
    updateButtons();
}

// Each button is found by tag in the container; a tag with no Button behind it is skipped.
void TextBoxInstrumentsPanel::deselectAllButtons() {
    for (int tag : {10, 11, 12, 20, 21, 22}) {
        if (auto button = std::dynamic_pointer_cast<Button>(containerView_->viewWithTag(tag))) {
            button->setSelected(false);
        }
    }
}

// Deselects first so that an alignment change never leaves two buttons selected; with the
// configuration gone it stops there, leaving the other controls as they were.
void TextBoxInstrumentsPanel::updateButtons() {
    deselectAllButtons();
    auto configuration = configuration_.lock();
    if (!configuration) {
        return;
    }
    const auto sizes = sizesTable();
    const platform::Font font = fontOf(*configuration);
    const double s = font.pointSize();
    // A size on the table's first entry disables "-", and one on its last entry disables "+"; an
    // empty table keeps both enabled. With sizes 8…72, size 72 disables only "+".
    decreaseSizeButton_->setEnabled(sizes.empty() || std::abs(s - sizes.front()) > kSizeTolerance);
    increaseSizeButton_->setEnabled(sizes.empty() || std::abs(s - sizes.back()) > kSizeTolerance);
    // An alignment value outside 0–2 gives a tag with no button, so nothing is selected in that
    // group.
    for (int tag : {kHorizontalTag + configuration->textAligmentValue(),
                    kVerticalTag + configuration->textVerticalAligmentValue()}) {
        if (auto button = std::dynamic_pointer_cast<Button>(containerView_->viewWithTag(tag))) {
            button->setSelected(true);
        }
    }
    changeFontButton_->setTitle(font.name());
    // The font button shows the face's name in that face at 15 points, whatever the box's size.
    changeFontButton_->setTitleFont(font.withSize(15));
    // Rounded to a whole number: 12.4 shows as "12".
    fontSizeLabel_->setText(platform::stringWithFormat("%.0f", s));
    // Black when the configuration holds no colour.
    colorView_->setBackgroundColor(configuration->textColor().value_or(platform::Color::black()));
}

void TextBoxInstrumentsPanel::changeColorButtonTouchSelector() {
    // The listener gets the colour button's frame, in bar coordinates, as a string under "Frame".
    platform::NotificationCenter::defaultCenter().postNotificationName(
        kShowColorPickerNotification,
        platform::NotificationDictionary{{"Frame", platform::stringFromRect(changeColorButton_->frame())}});
}

void TextBoxInstrumentsPanel::changeFontButtonTouchSelector() {
    // Same as the colour picker, with the font button's frame.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        kShowFontPickerNotification,
        platform::NotificationDictionary{{"Frame", platform::stringFromRect(changeFontButton_->frame())}});
}

// An exact match (within tolerance) moves one place and clamps at the ends. Otherwise Up takes the
// first entry above the size and Down the last entry below it. With {10, 12, 14}: 12 Up gives 2,
// 13 Up gives 2, 13 Down gives 1, 20 Up gives 2, 5 Down gives 0.
std::size_t TextBoxInstrumentsPanel::steppedSizeIndex(const std::vector<double>& sizes, double size,
                                                      Step step) {
    // Returns 0 for an empty table, which must not be indexed; stepSize returns before calling for
    // that case.
    if (sizes.empty()) {
        return 0;
    }
    const std::size_t last = sizes.size() - 1;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (std::abs(sizes[k] - size) <= kSizeTolerance) {
            if (step == Step::Down) {
                return k == 0 ? 0 : k - 1;
            }
            return k == last ? last : k + 1;
        }
    }
    // Not in the table: the neighbour in the step's direction.
    if (step == Step::Up) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            if (sizes[k] > size) {
                return k;
            }
        }
        return last;
    }
    // Counts down from the end; the test k-- > 0 stops after k = 0 without wrapping the unsigned
    // index.
    for (std::size_t k = sizes.size(); k-- > 0;) {
        if (sizes[k] < size) {
            return k;
        }
    }
    return 0;
}

// Stores the stepped font, tells the owner through fontChangeSelector_, then redraws; with no
// configuration or no sizes nothing changes.
void TextBoxInstrumentsPanel::stepSize(Step step) {
    auto configuration = configuration_.lock();
    const auto sizes = sizesTable();
    if (!configuration || sizes.empty()) {
        return;
    }
    const platform::Font font = fontOf(*configuration);
    const std::size_t index = steppedSizeIndex(sizes, font.pointSize(), step);
    // The face stays; only the point size moves to the table entry.
    configuration->setFontValue(font.withSize(sizes[index]));
    fontChangeSelector_();
    updateButtons();
}

void TextBoxInstrumentsPanel::decreaseButtonTouchSelector() {
    stepSize(Step::Down);
}

void TextBoxInstrumentsPanel::increaseButtonTouchSelector() {
    stepSize(Step::Up);
}

// The tag minus the base gives the value, so tag 12 sends 2. updateButtons then reads the
// configuration, so the highlight follows whatever the handler stored.
void TextBoxInstrumentsPanel::horizontalAligmentSelector(Button& sender) {
    horizontalAligmentSelector_(sender.tag() - kHorizontalTag);
    updateButtons();
}

void TextBoxInstrumentsPanel::verticalAligmentSelector(Button& sender) {
    verticalAligmentSelector_(sender.tag() - kVerticalTag);
    updateButtons();
}

// Done only forwards to the owner's handler.
void TextBoxInstrumentsPanel::doneButtonTouchSelector() {
    doneSelector_();
}

} // namespace scribora
