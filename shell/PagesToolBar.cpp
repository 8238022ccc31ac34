/*
 * Builds and drives the editor bar at the top of the notebook view. It holds home, undo, redo and
 * share buttons, a centred row of six tool buttons with colour marks under the pen and the marker,
 * and a title label that takes the tools' place in the page-grid state. didCreate lays the bar
 * out, subscribes it to ToolsManager, PaintUndoHistory and PaintLayer notifications, and then
 * syncs colours and the selection, so the bar must already be owned by a shared_ptr when didCreate
 * runs. Picking a drawing tool slides its settings panel down from under the bar. viewToHide_,
 * raising_, needToSetType_ and the panelMove_ counter coordinate showing, hiding and swapping
 * panels across animations, and stateChange_ does the same for setState's two-step fades.
 */
#include "shell/PagesToolBar.h"

#include "editor/BarStyle.h"
#include "editor/BrushSettings.h"
#include "editor/ClearSettings.h"
#include "editor/PaintLayer.h"
#include "editor/PaintUndoHistory.h"
#include "editor/ToolsManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <array>
#include <cstdio>

namespace scribora {

using namespace platform;

// Names this bar posts: the first when the share button is tapped, the other two at the start and
// at the end of a panel sliding down.
const char* const PagesToolBar::kShowSharingSettingsNotification = "ShowSharingSettings";
const char* const PagesToolBar::kToolbarBeginShowNotification = "ToolbarBeginShow";
const char* const PagesToolBar::kToolbarEndShowNotification = "ToolbarEndShow";

namespace {

// Layout constants in points. A mark at y 37 that is 4 high ends at 41, still inside the 44-point
// button above it.
constexpr double kButtonSize = 44;
constexpr double kToolSpacing = 8;
constexpr double kMarkWidth = 22;
constexpr double kMarkHeight = 4;
constexpr double kMarkY = 37;

// Array order sets the buttons' left-to-right order and their indexes in dynamicButtons_.
// changeTool and getActualFrameOfImageButton index by tool type minus ToolTypePen, so this order
// has to follow the tool type values starting from the pen.
struct ToolButtonLook {
    int tool;
    const char* image;
    const char* selectedImage;
};
constexpr std::array<ToolButtonLook, 6> kToolButtons{{
    {ToolTypePen, "tool_pen.png", "tool_pen_selected.png"},
    {ToolTypeMarker, "tool_marker.png", "tool_marker_selected.png"},
    {ToolTypeEraser, "tool_eraser.png", "tool_eraser_selected.png"},
    {ToolTypeText, "tool_text.png", "tool_text_selected.png"},
    {ToolTypeImage, "tool_image.png", "tool_image_selected.png"},
    {ToolTypeSelect, "tool_select.png", "tool_select_selected.png"},
}};

const char* const kTextToolNotice = "Tap to place text box";

// Picking one of these three tools opens a settings panel.
bool isDrawingTool(int tool) {
    return tool == ToolTypePen || tool == ToolTypeMarker || tool == ToolTypeEraser;
}

// The text is formatted into a 128-byte buffer, and snprintf cuts off anything longer before it is
// logged.
void logSize(const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    logAnalyticsEvent(text);
}

// Centres a thin rounded mark under the given button frame. Like the tool buttons, it has flexible
// side margins, so it moves with its button when the bar is stretched.
std::shared_ptr<View> makeColourMark(const Rect& under) {
    auto mark = View::create(Rect(under.midX() - kMarkWidth / 2, kMarkY, kMarkWidth, kMarkHeight));
    mark->setCornerRadius(kMarkHeight / 2);
    mark->setBorderWidth(0.5);
    mark->setBorderColor(Color::fromWhite(1, 0.6));
    mark->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    return mark;
}

} // namespace

// The width is fixed at 1024 whatever the bar's real frame is. The keyboard handler uses the
// height to decide how far it lifts the notebook view.
Size PagesToolBar::getActualSize() {
    return Size{1024, kHeight};
}

PagesToolBar::PagesToolBar(const Rect& frame) : View(frame) {}

// Order matters: layout must come first, because changeToolsColor and changeTool dereference the
// marks and buttons it creates.
void PagesToolBar::didCreate() {
    buildLayout();
    observe();
    changeToolsColor();
    changeTool();
}

// The disabled image is optional. Highlighted and disabled buttons show their own images instead
// of the platform's automatic dimming, and each button is added to the bar before it is returned.
std::shared_ptr<Button> PagesToolBar::makeButton(const Rect& frame, const char* image,
                                                 const char* pressedImage, const char* disabledImage) {
    auto button = View::create<Button>(ButtonType::Custom, frame);
    button->setImage(imageNamed(image));
    button->setImage(imageNamed(pressedImage), ControlStateHighlighted);
    if (disabledImage) {
        button->setImage(imageNamed(disabledImage), ControlStateDisabled);
    }
    button->setAdjustsImageWhenHighlighted(false);
    button->setAdjustsImageWhenDisabled(false);
    addSubview(button);
    return button;
}

// Positions are computed from the bar's current width; the right-hand buttons keep a flexible left
// margin so they stay pinned to the right edge. On a 768-wide bar, undo sits at x 618, redo at 666
// and share at 718.
void PagesToolBar::buildLayout() {
    const double width = bounds().width();
    setAutoresizingMask(AutoresizingFlexibleWidth);
    setAutoresizesSubviews(true);

    bgImageView_ = bar_style::addBackground(*this, Rect(0, 0, width, kHeight));

    // Targets are registered with the bar's shared pointer, so building the layout also needs the
    // bar to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<PagesToolBar>(shared_from_this());
    homeButton_ = makeButton(Rect(6, 0, kButtonSize, kButtonSize), "home_btn.png", "home_btn_over.png");
    homeButton_->addTarget(self, &PagesToolBar::homeSelector, ControlEventTouchUpInside);

    const unsigned right = AutoresizingFlexibleLeftMargin;
    undoButton_ = makeButton(Rect(width - 150, 0, kButtonSize, kButtonSize), "undo_btn.png",
                             "undo_btn_over.png", "undo_btn_disabled.png");
    undoButton_->setAutoresizingMask(right);
    undoButton_->addTarget(self, &PagesToolBar::undoSelector, ControlEventTouchUpInside);
    // Undo and redo start disabled; only PaintUndoHistory's enable notifications turn them on.
    undoButton_->setEnabled(false);
    redoButton_ = makeButton(Rect(width - 102, 0, kButtonSize, kButtonSize), "redo_btn.png",
                             "redo_btn_over.png", "redo_btn_disabled.png");
    redoButton_->setAutoresizingMask(right);
    redoButton_->addTarget(self, &PagesToolBar::redoSelector, ControlEventTouchUpInside);
    redoButton_->setEnabled(false);
    settingsButton_ =
        makeButton(Rect(width - 50, 0, kButtonSize, kButtonSize), "share_btn.png", "share_btn_over.png");
    settingsButton_->setAutoresizingMask(right);
    settingsButton_->addTarget(self, &PagesToolBar::settingsSelector, ControlEventTouchUpInside);

    // Six 44-point buttons with five 8-point gaps make 304 points. On a 768-wide bar the row
    // therefore starts at x 232.
    const double toolsWidth = kToolButtons.size() * kButtonSize + (kToolButtons.size() - 1) * kToolSpacing;
    double x = (width - toolsWidth) / 2;
    for (const auto& look : kToolButtons) {
        auto button = makeButton(Rect(x, 0, kButtonSize, kButtonSize), look.image, look.selectedImage);
        // The selected state uses the selected image as well, so setSelected in changeTool is
        // enough to show the current tool.
        button->setImage(imageNamed(look.selectedImage), ControlStateSelected);
        // The tag carries the tool type that selectToolSelector passes to selectTool.
        button->setTag(look.tool);
        button->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
        button->addTarget(self, &PagesToolBar::selectToolSelector, ControlEventTouchUpInside);
        dynamicButtons_.push_back(button);
        x += kButtonSize + kToolSpacing;
    }
    // The last tool button, the select tool's. PaintLayer's turn-button notifications enable and
    // disable only this button.
    cutButton_ = dynamicButtons_.back();

    // The pen's and the marker's colours show under their buttons; the
    // pencil has no button, so its colour is kept but not placed.
    penColorView_ = makeColourMark(dynamicButtons_[0]->frame());
    markerColorView_ = makeColourMark(dynamicButtons_[1]->frame());
    pencilColorView_ = View::create(Rect(0, 0, kMarkWidth, kMarkHeight));
    addSubview(penColorView_);
    addSubview(markerColorView_);
    // Only the pen and marker marks go in dynamicViews_, indexed like the first two tool buttons.
    // changeTool and setState therefore show and hide just these two.
    dynamicViews_ = {penColorView_, markerColorView_};

    // A 400-point label centred on the bar, at x 184 on a 768-wide bar. It starts transparent and
    // ignores touches, and setState fades it in as the tools fade out.
    titleLabel_ = View::create<Label>(Rect(width / 2 - 200, 0, 400, kHeight));
    titleLabel_->setText("Pages");
    titleLabel_->setFont(Font::boldSystemFont(20));
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setShadowColor(Color::fromWhite(0, 0.5));
    titleLabel_->setShadowOffset(Size{0, -1});
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    titleLabel_->setAlpha(0);
    titleLabel_->setUserInteractionEnabled(false);
    addSubview(titleLabel_);
}

// Each subscription holds the bar weakly and is kept in observers_, so the bar stays subscribed
// for as long as it keeps those tokens. A notification that arrives after the bar is gone does
// nothing.
void PagesToolBar::observe() {
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<PagesToolBar> weak = std::static_pointer_cast<PagesToolBar>(shared_from_this());
    auto on = [&](const char* name, std::function<void(PagesToolBar&, const Notification&)> handler) {
        observers_.push_back(center.addObserverForName(name, [weak, handler](const Notification& n) {
            if (auto self = weak.lock()) {
                handler(*self, n);
            }
        }));
    };
    on(ToolsManager::kToolChangedNotification,
       [](PagesToolBar& bar, const Notification&) { bar.changeTool(); });
    on(ToolsManager::kToolColorChangedNotification,
       [](PagesToolBar& bar, const Notification&) { bar.changeToolsColor(); });
    on(PaintUndoHistory::kEnableUndoButtonNotification,
       [](PagesToolBar& bar, const Notification& n) { bar.enableUndoButton(n.object.asBool()); });
    on(PaintUndoHistory::kEnableRedoButtonNotification,
       [](PagesToolBar& bar, const Notification& n) { bar.enableRedoButton(n.object.asBool()); });
    on(PaintLayer::kDisableTurnButtonsNotification,
       [](PagesToolBar& bar, const Notification&) { bar.disableTurnButtons(); });
    on(PaintLayer::kEnableTurnButtonsNotification,
       [](PagesToolBar& bar, const Notification&) { bar.enableTurnButtons(); });
}

// Tools

void PagesToolBar::selectToolSelector(Button& sender) {
    selectTool(sender.tag());
}

// While a panel is down, a tap never shows a panel straight away: it raises the current one, and
// needToSetType_ asks hideSettingsView's completion to bring down the new tool's panel. For
// example, with the pen's panel down, tapping the marker selects it and later lowers the brush
// panel for the marker. Tapping the pen again, or the text tool, only raises the panel.
void PagesToolBar::selectTool(int toolType) {
    if (toolType == ToolTypeText) {
        logAnalyticsEvent("Выбрали Text");
    } else if (toolType == ToolTypeSelect) {
        logAnalyticsEvent("Выбрали Cut");
    }
    auto& tools = ToolsManager::sharedToolsManager();
    if (viewToHide_) {
        if (toolType == tools.selectedToolType()) {
            needToSetType_ = false;
        } else {
            tools.setSelectedToolType(toolType);
            needToSetType_ = isDrawingTool(toolType);
        }
        hideSettingsView();
        return;
    }
    tools.setSelectedToolType(toolType);
    // With no panel down, any tool other than pen, marker or eraser is only selected, and no panel
    // is shown.
    if (!isDrawingTool(toolType)) {
        return;
    }
    viewToShow_ = panelForTool(toolType);
    if (viewToShow_) {
        // The panel is told which tool it edits before it slides in.
        viewToShow_->setToolType(tools.selectedToolType());
        showSettingsView();
    }
}

// Pencil, pen and marker share the brush panel, and the eraser uses the clear panel; every other
// tool gets null. A panel that was never set is also null, and callers then show nothing.
std::shared_ptr<ToolsSettings> PagesToolBar::panelForTool(int toolType) const {
    switch (toolType) {
    case ToolTypeEraser:
        return clearSettings_;
    case ToolTypePencil:
    case ToolTypePen:
    case ToolTypeMarker:
        return brushSettings_;
    default:
        return nullptr;
    }
}

// Clears every selection and mark, then marks the current tool by its position. The marker, at
// position 1, gets both its button and its mark; the text tool, at position 3, is past the two
// marks and gets only its button. The text notice is posted on each change to the text tool, and
// also from didCreate if the text tool is already selected.
void PagesToolBar::changeTool() {
    for (const auto& button : dynamicButtons_) {
        button->setSelected(false);
    }
    for (const auto& mark : dynamicViews_) {
        mark->setAlpha(0);
    }
    // The pencil (1) has no button: position -1 selects nothing.
    const int tool = ToolsManager::sharedToolsManager().selectedToolType();
    const int position = tool - ToolTypePen;
    if (position >= 0 && position < static_cast<int>(dynamicButtons_.size())) {
        dynamicButtons_[position]->setSelected(true);
    }
    if (position >= 0 && position < static_cast<int>(dynamicViews_.size())) {
        dynamicViews_[position]->setAlpha(1);
    }
    if (tool == ToolTypeText) {
        NotificationCenter::defaultCenter().postNotificationName("ShowNotification", kTextToolNotice);
    }
}

void PagesToolBar::changeToolsColor() {
    const auto& tools = ToolsManager::sharedToolsManager();
    penColorView_->setBackgroundColor(tools.getPenColor());
    markerColorView_->setBackgroundColor(tools.getMakerColor());
    // The pencil's colour is kept current even though its view is never placed on the bar.
    pencilColorView_->setBackgroundColor(tools.getPencilColor());
}

void PagesToolBar::enableUndoButton(bool enabled) {
    undoButton_->setEnabled(enabled);
}

void PagesToolBar::enableRedoButton(bool enabled) {
    redoButton_->setEnabled(enabled);
}

void PagesToolBar::disableTurnButtons() {
    cutButton_->setEnabled(false);
}

void PagesToolBar::enableTurnButtons() {
    cutButton_->setEnabled(true);
}

// Panels

void PagesToolBar::showSettingsView() {
    // Without a panel chosen, nothing is posted and the bar does not change.
    if (!viewToShow_) {
        return;
    }
    auto& center = NotificationCenter::defaultCenter();
    center.postNotificationName(kToolbarBeginShowNotification);
    auto panel = viewToShow_;
    const double width = bounds().width();
    const double panelHeight = panel->bounds().height();
    panel->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    // The panel starts with its bottom edge on the bar's bottom edge, tucked below the background
    // image. With a 44-point bar and a 200-point panel, its centre goes from -56 to 144.
    panel->setCenter(Point{width / 2, kHeight - panelHeight / 2});
    insertSubviewBelow(panel, bgImageView_);
    // The panel counts as down at once. raising_ is cleared and panelMove_ is bumped, so the
    // completion of a rise still under way sees a newer move and stops there.
    viewToHide_ = panel;
    raising_ = false;
    ++panelMove_;

    // Growing the bar to its parent's full height lets touches below the panel land on the bar,
    // where touchesEnded raises the panel.
    if (auto parent = superview()) {
        Rect stretched = frame();
        stretched.size.height = parent->bounds().height();
        setFrame(stretched);
        // Still covering the notebook view after a rotation.
        setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    }
    // Each panel comes down by its own height, so the shorter one does not
    // end up hanging below its place.
    View::animate(
        kPanelDuration,
        [&] {
            panel->setCenter(Point{width / 2, kHeight + panelHeight / 2});
        },
        [](bool) {
            log("Tool panel shown");
            NotificationCenter::defaultCenter().postNotificationName(kToolbarEndShowNotification);
        });
}

// The bar shrinks back to its own height first, even when no panel is down or one is already
// rising. The completion acts only if no show or hide has bumped panelMove_ in the meantime. It
// then clears viewToHide_ and, if selectTool asked for it, lowers the panel of the tool selected
// at that moment.
void PagesToolBar::hideSettingsView() {
    Rect f = frame();
    f.size.height = kHeight;
    setFrame(f);
    setAutoresizingMask(AutoresizingFlexibleWidth);
    // Already going up: the move under way takes the latest wish when it ends.
    if (!viewToHide_ || raising_) {
        return;
    }
    raising_ = true;
    const unsigned move = ++panelMove_;
    auto panel = viewToHide_;
    const double width = bounds().width();
    const double panelHeight = panel->bounds().height();
    // The completion holds the bar weakly, so a bar released during the animation is skipped.
    std::weak_ptr<PagesToolBar> weak = std::static_pointer_cast<PagesToolBar>(shared_from_this());
    View::animate(
        kPanelDuration,
        [&] {
            panel->setCenter(Point{width / 2, kHeight - panelHeight / 2});
        },
        [weak, move](bool) {
            auto self = weak.lock();
            if (!self || move != self->panelMove_) {
                return;
            }
            self->raising_ = false;
            self->viewToHide_.reset();
            log("Tool panel hidden");
            if (!self->needToSetType_) {
                return;
            }
            self->needToSetType_ = false;
            // The tool is read when the animation ends, so a tool picked during the rise is the
            // one whose panel comes down.
            const int tool = ToolsManager::sharedToolsManager().selectedToolType();
            self->viewToShow_ = self->panelForTool(tool);
            if (self->viewToShow_) {
                self->viewToShow_->setToolType(tool);
                self->showSettingsView();
            }
        });
}

// Drops any pending panel swap before hiding. Every button and every touch on the bar uses this
// path.
void PagesToolBar::closeSettingsView() {
    needToSetType_ = false;
    hideSettingsView();
}

// Buttons

void PagesToolBar::homeSelector() {
    // Each bar button first closes any open panel and then runs its own callback.
    closeSettingsView();
    homeButtonTouchSelector_();
}

void PagesToolBar::undoSelector() {
    closeSettingsView();
    undoButtonTouchSelector_();
}

void PagesToolBar::redoSelector() {
    closeSettingsView();
    redoButtonTouchSelector_();
}

void PagesToolBar::settingsSelector() {
    closeSettingsView();
    NotificationCenter::defaultCenter().postNotificationName(kShowSharingSettingsNotification);
}

// Offsets the button's origin by the bar's origin to give parent coordinates, with the height set
// to the bar's. With the bar at (0, 0), the share button at x 718 gives (718, 0, 44, kHeight).
Rect PagesToolBar::frameInSuperview(const View& button) const {
    const Rect bar = frame();
    const Rect b = button.frame();
    return Rect(bar.minX() + b.minX(), bar.minY() + b.minY(), b.width(), kHeight);
}

Rect PagesToolBar::getActualFrameOfSettingsButton() const {
    return frameInSuperview(*settingsButton_);
}

Rect PagesToolBar::getActualFrameOfImageButton() const {
    // The image button's index comes from its tool type minus the pen's, which depends on the
    // order of kToolButtons.
    return frameInSuperview(*dynamicButtons_[ToolTypeImage - ToolTypePen]);
}

// States

std::vector<std::shared_ptr<View>> PagesToolBar::fadingControls() const {
    // Tool buttons plus undo and redo; home and share stay visible in every state.
    std::vector<std::shared_ptr<View>> controls(dynamicButtons_.begin(), dynamicButtons_.end());
    controls.push_back(undoButton_);
    controls.push_back(redoButton_);
    return controls;
}

// Changes state in two steps. Entering the page grid fades the colour marks first, then fades the
// tools out while the title fades in. Any other state brings the tools back first, then the marks.
// Bumping stateChange_ makes an older change's completion skip its second step.
void PagesToolBar::setState(int state) {
    state_ = state;
    const unsigned change = ++stateChange_;
    std::weak_ptr<PagesToolBar> weak = std::static_pointer_cast<PagesToolBar>(shared_from_this());
    // The blocks capture copies of these lists and of the label, so they never read the bar's
    // members once the animation starts.
    auto marks = dynamicViews_;
    auto controls = fadingControls();
    auto title = titleLabel_;
    auto setMarks = [marks](double alpha) {
        for (const auto& mark : marks) {
            mark->setAlpha(alpha);
        }
    };
    auto setTools = [controls, title](double alpha) {
        for (const auto& control : controls) {
            control->setAlpha(alpha);
        }
        title->setAlpha(1 - alpha);
    };
    // A later change of state drops the second half of an earlier one.
    auto stillCurrent = [weak, change] {
        auto self = weak.lock();
        return self && self->stateChange_ == change;
    };
    if (state == StatePageGrid) {
        View::animate(
            kMarkFadeDuration, [&] { setMarks(0); },
            [stillCurrent, setTools](bool) {
                if (stillCurrent()) {
                    View::animate(kPanelDuration, [&] { setTools(0); });
                }
            });
    } else {
        View::animate(
            kPanelDuration, [&] { setTools(1); },
            [stillCurrent, setMarks](bool) {
                if (stillCurrent()) {
                    View::animate(kMarkFadeDuration, [&] { setMarks(1); });
                }
            });
    }
}

// Touches: a touch that ends on the bar itself (while a panel is down:
// anywhere below it that the panel's controls do not take) raises the panel.

void PagesToolBar::touchesBegan(const TouchSet&, const Event&) {}
// These touch handlers are empty; only touchesEnded acts.
void PagesToolBar::touchesMoved(const TouchSet&, const Event&) {}
void PagesToolBar::touchesCancelled(const TouchSet&, const Event&) {}

// Logs the current tool and its size, then closes any panel. The marker's size is logged as
// 5×size+32 and the pen's as 2×size+1; a tool size of 3 gives 47 and 7.
void PagesToolBar::touchesEnded(const TouchSet&, const Event&) {
    auto& tools = ToolsManager::sharedToolsManager();
    switch (tools.selectedToolType()) {
    case ToolTypeMarker:
        logSize("Выбрали Marker. Размер: %d px", 5 * tools.getToolSize() + 32);
        break;
    case ToolTypePen:
        logSize("Выбрали Pen. Размер: %d px", 2 * tools.getToolSize() + 1);
        break;
    case ToolTypeEraser:
        logAnalyticsEvent("Выбрали Clear");
        break;
    default:
        break;
    }
    closeSettingsView();
}

} // namespace scribora
