/*
 * Lets the user draw a selection box on a page and act on it through the shared edit menu. A touch
 * on the layer replaces any box with a new one at the touch point, sized by the drag from the last
 * size used. When that touch ends, or a move or resize of the box ends, the menu offers Cut,
 * Duplicate and Delete while no piece is held, and Paste and Cancel while one is. Selector names
 * are dispatched through one table to member functions, which hand the work to target() and keep
 * the held piece in image_.
 */
#include "editor/SelectLayer.h"

#include "editor/PageView.h"
#include "editor/SelectBox.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace scribora {

using platform::MenuController;
using platform::MenuItem;
using platform::Point;
using platform::Rect;

namespace {

// The menu's actions; nothing else is offered.
const std::pair<const char*, void (SelectLayer::*)()> kActions[] = {
    {"cutSelector:", &SelectLayer::cutSelector},
    {"duplicateSelector:", &SelectLayer::duplicateSelector},
    {"deleteSelector:", &SelectLayer::deleteSelector},
    {"pastSelector:", &SelectLayer::pastSelector},
    {"cancelSelector:", &SelectLayer::cancelSelector}};

// This is a linear search by selector name; an unknown action yields std::end(kActions).
auto findAction(const std::string& action) {
    return std::find_if(std::begin(kActions), std::end(kActions),
                        [&](const auto& entry) { return action == entry.first; });
}

} // namespace

const std::vector<MenuItem>& SelectLayer::firstMenuItems() {
    static const std::vector<MenuItem> items{
        {"Cut", "cutSelector:"}, {"Duplicate", "duplicateSelector:"}, {"Delete", "deleteSelector:"}};
    return items;
}

const std::vector<MenuItem>& SelectLayer::secondMenuItems() {
    static const std::vector<MenuItem> items{{"Paste", "pastSelector:"}, {"Cancel", "cancelSelector:"}};
    return items;
}

SelectLayer::SelectLayer(const Rect& frame) : PageViewSelectLayer(frame) {
    setOpaque(false);
    setBackgroundColor(platform::Color::clear());
    setAutoresizingMask(platform::AutoresizingFlexibleSize);
    setAutoresizesSubviews(true);
}

void SelectLayer::setImage(const platform::Image& image) {
    image_ = image;
    if (image.isNull()) {
        // With no piece held, the next box drawn starts again at kStartSize.
        lastSize_ = kStartSize;
    }
    if (selectBox_) {
        selectBox_->setImage(image);
    }
}

void SelectLayer::calculateRectForOpenGL() {
    if (!selectBox_) {
        return;
    }
    const Rect r = selectBox_->getActualFrame();
    // This flips y for a bottom-up origin: in a layer 1000 high, a rect at y 100 with height 200
    // gives y = 1000 - 300 = 700.
    rectForOpenGL_ = Rect(r.minX(), bounds().height() - (r.minY() + r.height()), r.width(), r.height());
}

void SelectLayer::showMenuAfterAction() {
    if (!selectBox_) {
        return;
    }
    // The size is remembered so the next box drawn starts at it.
    lastSize_ = selectBox_->bounds().size;
    calculateRectForOpenGL();
    if (image_.isNull()) {
        showFirstMenuItem();
    } else {
        showSecondMenuItem();
    }
}

void SelectLayer::showFirstMenuItem() {
    showMenuItemWithItems(firstMenuItems());
}

void SelectLayer::showSecondMenuItem() {
    showMenuItemWithItems(secondMenuItems());
}

void SelectLayer::showMenuItemWithItems(std::vector<MenuItem> items) {
    if (!selectBox_) {
        return;
    }
    // removeFocuseFromAll checks this state to tell whether the visible menu belongs to this
    // layer.
    becomeFirstResponder();
    auto& menu = MenuController::shared();
    menu.setTargetRect(selectBox_->getActualFrame(), shared_from_this());
    menu.setMenuItems(std::move(items));
    menu.setMenuVisible(true, true);
}

void SelectLayer::removeSelectBox() {
    if (selectBox_) {
        selectBox_->removeFromSuperview();
        selectBox_.reset();
    }
}

void SelectLayer::removeFocuseFromAll() {
    // A menu left on screen would act on a box that is gone.
    if (selectBox_ && isFirstResponder() && MenuController::shared().isMenuVisible()) {
        MenuController::shared().setMenuVisible(false, false);
    }
    removeSelectBox();
}

void SelectLayer::dropPiece() {
    // Clearing the piece through setImage also resets lastSize_ to kStartSize.
    setImage(platform::Image());
    removeSelectBox();
}

// Menu actions

void SelectLayer::cutSelector() {
    if (auto page = target()) {
        // The piece that comes back becomes the held one, so the next menu offers Paste and
        // Cancel.
        setImage(page->cutSelector());
    }
}

void SelectLayer::duplicateSelector() {
    if (auto page = target()) {
        setImage(page->duplicateSelector());
    }
}

void SelectLayer::deleteSelector() {
    auto page = target();
    if (!page) {
        return;
    }
    page->deleteSelector();
    dropPiece();
}

void SelectLayer::pastSelector() {
    auto page = target();
    if (!page) {
        return;
    }
    // The held piece is handed over before dropPiece clears it.
    page->pastSelector(image_);
    dropPiece();
}

void SelectLayer::cancelSelector() {
    dropPiece();
}

bool SelectLayer::canPerformAction(const std::string& action, const platform::Responder*) const {
    // Every action in kActions is accepted whatever the state; only the two menu lists decide what
    // the user is shown.
    return findAction(action) != std::end(kActions);
}

bool SelectLayer::performAction(const std::string& action, const platform::Responder*) {
    const auto found = findAction(action);
    if (found == std::end(kActions)) {
        return false;
    }
    (this->*found->second)();
    return true;
}

// Touches: drawing a new box

void SelectLayer::touchesBegan(const platform::TouchSet& touches, const platform::Event&) {
    auto& menu = MenuController::shared();
    if (menu.isMenuVisible()) {
        menu.setMenuVisible(false, true);
    }
    firstTouchPoint_ = touches.anyObject()->locationInView(this);
    beginSize_ = lastSize_;
    removeSelectBox();
    // The new box starts at the touch point with the size last used, so a plain tap gives a box of
    // that size.
    selectBox_ = View::create<SelectBox>(Rect(firstTouchPoint_, lastSize_));
    auto self = std::static_pointer_cast<SelectLayer>(shared_from_this());
    // The box keeps the layer through a shared pointer and calls showMenuAfterAction when a move
    // or resize of the box ends.
    selectBox_->setFinishResizingOrMoving(platform::TargetAction<>(self, &SelectLayer::showMenuAfterAction));
    if (!image_.isNull()) {
        selectBox_->setImage(image_);
    }
    addSubview(selectBox_);
}

void SelectLayer::touchesMoved(const platform::TouchSet& touches, const platform::Event&) {
    if (!selectBox_) {
        return;
    }
    const Point p = touches.anyObject()->locationInView(this);
    // Each side follows the drag from the first touch but is at least kMinimumSide: from 150 wide,
    // a drag 80 to the left would give 70, so the width becomes 100.
    const platform::Size size{
        std::max(SelectBox::kMinimumSide, beginSize_.width + p.x - firstTouchPoint_.x),
        std::max(SelectBox::kMinimumSide, beginSize_.height + p.y - firstTouchPoint_.y)};
    selectBox_->setFrame(Rect(firstTouchPoint_, size));
    // Kept as the starting size for the next box drawn.
    lastSize_ = size;
}

void SelectLayer::touchesEnded(const platform::TouchSet&, const platform::Event&) {
    // The box drawn has the last size already.
    showMenuAfterAction();
}

} // namespace scribora
