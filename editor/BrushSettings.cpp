/*
 * Builds the brush panel on ToolRowPanel, which owns the scrolling swatch row, and wires it to the
 * shared ToolsManager. setToolType picks a per-tool image list. fillData rebuilds the row and
 * restores the stored colour and size. itemChosen and setSizeWithIndex write choices back. The
 * knob drag runs through touchesBegan, touchesMoved and touchesEnded, which share
 * selectorIsMoving_, firstTouchPoint_ and originalCenter_; touchesCancelled ends the drag and
 * returns the knob to the stored size.
 */
#include "editor/BrushSettings.h"

#include "editor/CategoryImage.h"
#include "editor/CircleView.h"
#include "editor/ToolPanelParts.h"
#include "editor/ToolsManager.h"
#include "platform/foundation/NotFound.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using namespace platform;

namespace {

// Swatches hang this far above the row's top; the chosen one comes down.
constexpr double kSwatchTop = -30;
// Left margin before the first swatch; it is also added on the right when the row's content width
// is set.
constexpr double kRowInset = 4;
// Layout of the panel (points).
const Rect kBrushScrollFrame{12, 0, 452, 100};
const Rect kLeftSeparatorFrame{470, 32, 2, 40};
const Rect kRightSeparatorFrame{730, 32, 2, 40};
// The nine mark centres run 528, 550, 572 and on up to 704, all on y 52.
constexpr double kFirstMarkX = 528;
constexpr double kMarkSpacing = 22;
constexpr double kSliderY = 52;
constexpr double kPreviewOffset = 20;

// Each list is static, so the returned reference stays valid after the call. Any other tool type
// gets the empty list, which setToolType treats as no change.
const std::vector<std::string>& swatchesForTool(int toolType) {
    static const std::vector<std::string> pencil = {
        "pencil_black.png",  "pencil_blue.png",   "pencil_cyan.png", "pencil_gray.png",  "pencil_green.png",
        "pencil_orange.png", "pencil_purple.png", "pencil_red.png",  "pencil_white.png", "pencil_yellow.png"};
    static const std::vector<std::string> pen = {
        "pen_black.png",  "pen_blue.png",   "pen_cyan.png", "pen_gray.png",  "pen_green.png",
        "pen_orange.png", "pen_purple.png", "pen_red.png",  "pen_white.png", "pen_yellow.png"};
    static const std::vector<std::string> marker = {"blue.png",   "green.png", "orange.png",
                                                    "purple.png", "red.png",   "yellow.png"};
    static const std::vector<std::string> none;
    switch (toolType) {
    case ToolTypePencil:
        return pencil;
    case ToolTypePen:
        return pen;
    case ToolTypeMarker:
        return marker;
    default:
        return none;
    }
}

} // namespace

BrushSettings::BrushSettings() : ToolRowPanel(kSize, kBrushScrollFrame, kSwatchDrop) {}

void BrushSettings::buildControls() {
    addSubview(tool_panel::makeSeparator(kLeftSeparatorFrame, 2));
    addSubview(tool_panel::makeSeparator(kRightSeparatorFrame, 3));

    // With nine marks, lastMarkX = 528 + 22 × 8 = 704, so the 4-point groove spans x 528 to 704
    // along the marks' line.
    const double lastMarkX = kFirstMarkX + kMarkSpacing * (kMarkCount - 1);
    auto groove = View::create(Rect(kFirstMarkX, kSliderY - 2, lastMarkX - kFirstMarkX, 4));
    groove->setTag(4);
    groove->setBackgroundColor(Color::fromWhite(0, 0.45));
    groove->setCornerRadius(2);
    tool_panel::turnUpsideDown(*groove);
    addSubview(groove);

    const Image markImage = imageNamed("size_mark.png");
    for (int i = 0; i < kMarkCount; ++i) {
        auto mark = View::create<ImageView>(Rect(0, 0, 14, 14));
        mark->setImage(markImage);
        mark->setCenter(Point{kFirstMarkX + kMarkSpacing * i, kSliderY});
        mark->setTag(kFirstMarkTag + i);
        addSubview(mark);
    }

    selectorImageView_ = View::create<ImageView>(Rect(0, 0, 30, 30));
    selectorImageView_->setImage(imageNamed("size_knob.png"));
    selectorImageView_->setCenter(Point{kFirstMarkX, kSliderY});
    addSubview(selectorImageView_);

    // Placed from the separator's own rectangle: the frame of a view turned
    // upside down is a hair wider.
    const Rect& separator = kLeftSeparatorFrame;
    circleView_ = View::create<CircleView>(
        Rect(separator.minX() + kPreviewOffset, separator.minY() + kPreviewOffset, 30, 30));
    addSubview(circleView_);
}

std::shared_ptr<View> BrushSettings::mark(int index) {
    if (index < 0 || index >= kMarkCount) {
        return nullptr;
    }
    return viewWithTag(kFirstMarkTag + index);
}

void BrushSettings::setToolType(int toolType) {
    const auto& names = swatchesForTool(toolType);
    // An empty list leaves the previous swatches in place instead of emptying the row.
    if (!names.empty()) {
        setDataProvider(names);
    }
}

void BrushSettings::fillData() {
    clearRow();
    double width = 0;
    const auto& names = dataProvider();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Image image = imageNamed(names[i]);
        const Size size = image.size();
        // Each swatch is placed at i times its own width, so the row assumes equal-width images.
        // The last width also sizes the content: six 60-point swatches give 6 × 60 + 8 = 368
        // points.
        width = size.width;
        addItem(Rect(i * width + kRowInset, kSwatchTop, width, size.height), image);
    }
    scrollView()->setContentSize(
        Size{width * items().size() + 2 * kRowInset, scrollView()->bounds().height()});

    auto& tools = ToolsManager::sharedToolsManager();
    const auto color = tools.getToolColor();
    // No colour gives kNotFound; either way the range check below drops any index outside the row.
    const int index = color ? tools.getColorIndex(*color) : kNotFound;
    // A colour outside the row lowers no swatch.
    if (index >= 0 && index < static_cast<int>(items().size())) {
        didTouchItem(*items()[index]);
    }
    setSizeWithIndex(tools.getToolSize());
}

void BrushSettings::itemChosen(int index) {
    ToolsManager::sharedToolsManager().setToolColor(index);
    circleView_->setNeedsDisplay();
}

void BrushSettings::setSizeWithIndex(int index) {
    auto target = mark(index);
    if (!target) {
        return;
    }
    selectorImageView_->setCenter(target->center());
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setToolSize(index);
    const int tool = tools.selectedToolType();
    if (tool == ToolTypePen || tool == ToolTypeMarker) {
        // The diameter is floor((base + 5 × size) / 2), at least 1. Pen size 4 gives floor(10.5) =
        // 10, marker size 0 gives 16, and marker size 8 gives 36. Pen size 0 gives 0, which is
        // raised to 1. The pencil keeps the circle's frame and only redraws it.
        const double base = tool == ToolTypePen ? 1 : 32;
        const double diameter = std::max(1.0, std::floor((base + 5.0 * tools.getToolSize()) * 0.5));
        const Rect& separator = kLeftSeparatorFrame;
        circleView_->setFrame(Rect(0, 0, diameter, diameter));
        circleView_->setCenter(Point{std::floor(separator.minX() + kPreviewOffset),
                                     std::floor(separator.minY() + kPreviewOffset)});
    }
    circleView_->setNeedsDisplay();
}

int BrushSettings::markIndexAt(Point point, bool nearest) {
    int closest = kNotFound;
    double closestDistance = 0;
    // Only the x distance counts for the nearest mark, and a tie keeps the lower index because the
    // comparison is strict. A knob left at x 560 is 10 from mark 1 and 12 from mark 2, so it
    // settles on 1.
    for (int i = 0; i < kMarkCount; ++i) {
        auto m = mark(i);
        if (m->frame().contains(point)) {
            return i;
        }
        const double distance = std::abs(m->center().x - point.x);
        if (closest == kNotFound || distance < closestDistance) {
            closest = i;
            closestDistance = distance;
        }
    }
    return nearest ? closest : kNotFound;
}

// Touches on the panel stay here: they do not reach the editor bar.
void BrushSettings::touchesBegan(const TouchSet& touches, const Event&) {
    const Point p = touches.anyObject()->locationInView(this);
    // A drag starts only on the knob itself; any other touch is a tap, judged on release.
    if (selectorImageView_->frame().contains(p)) {
        selectorIsMoving_ = true;
        firstTouchPoint_ = p;
        originalCenter_ = selectorImageView_->center();
    }
}

void BrushSettings::touchesMoved(const TouchSet& touches, const Event&) {
    if (!selectorIsMoving_) {
        return;
    }
    const Point p = touches.anyObject()->locationInView(this);
    const double first = mark(0)->center().x;
    const double last = mark(kMarkCount - 1)->center().x;
    // The knob follows the finger's horizontal offset from where the drag began, clamped to the
    // first and last marks. With the knob at 528 and a drag from 530 to 580, it moves to 578.
    const double x = std::clamp(originalCenter_.x + (p.x - firstTouchPoint_.x), first, last);
    selectorImageView_->setCenter(Point{x, selectorImageView_->center().y});
}

void BrushSettings::touchesEnded(const TouchSet& touches, const Event&) {
    // A tap that is not a drag must land inside a mark's 14-point frame, or nothing happens.
    const Point p =
        selectorIsMoving_ ? selectorImageView_->center() : touches.anyObject()->locationInView(this);
    // A knob let go between two marks settles on the nearer one rather than
    // staying where it shows no size.
    const int index = markIndexAt(p, selectorIsMoving_);
    // Cleared before the early return, so a finished touch never leaves a drag running for the
    // next one.
    selectorIsMoving_ = false;
    if (index == kNotFound) {
        return;
    }
    View::animate(kMoveDuration, [&] { setSizeWithIndex(index); });
}

void BrushSettings::touchesCancelled(const TouchSet&, const Event&) {
    if (!selectorIsMoving_) {
        return;
    }
    selectorIsMoving_ = false;
    // The size did not change: the knob goes back to its mark.
    if (auto current = mark(ToolsManager::sharedToolsManager().getToolSize())) {
        auto knob = selectorImageView_;
        View::animate(kMoveDuration, [&] { knob->setCenter(current->center()); });
    }
}

} // namespace scribora
