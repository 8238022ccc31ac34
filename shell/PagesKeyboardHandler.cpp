/*
 * Moves the notebook view and its current page view in answer to the keyboard's show and hide
 * notifications and to "ChangeCursorPosition" posts. observe() needs the handler owned by a
 * shared_ptr: otherwise weak_from_this() is empty and none of the observers ever act. Each
 * observer holds the handler only weakly, and the view is reached through a weak pointer, so every
 * handler returns early once either one is gone. The cursor placement reads the keyboard height
 * stored in ToolsManager, which keyboardWillShow sets and keyboardWillHide sets to zero. Around a
 * rotation, rotationWillBegin must come before rotationDidEnd, because the second one registers
 * the hide observer again.
 */
#include "shell/PagesKeyboardHandler.h"

#include "editor/PageView.h"
#include "editor/ToolsManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Keyboard.h"
#include "shell/PagesController.h"
#include "shell/PagesToolBar.h"

namespace scribora {

using namespace platform;

namespace {

// A function-local static shared by every handler. Until setCursorHeightReader is called it is
// empty, and the cursor's height inside the box then counts as 0.
std::function<double(const View&)>& cursorHeightReader() {
    static std::function<double(const View&)> reader;
    return reader;
}

} // namespace

PagesKeyboardHandler::PagesKeyboardHandler(std::weak_ptr<PagesController> pages) : pages_(std::move(pages)) {}

void PagesKeyboardHandler::observe() {
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<PagesKeyboardHandler> weak = weak_from_this();
    cursorObserver_ = center.addObserverForName("ChangeCursorPosition", [weak](const Notification&) {
        if (auto strong = weak.lock()) {
            strong->changeCursorPositionInTextBox();
        }
    });
    showObserver_ = center.addObserverForName(Keyboard::kWillShowNotification, [weak](const Notification& n) {
        if (auto strong = weak.lock()) {
            strong->keyboardWillShow(n);
        }
    });
    // Hide observation has its own method so that rotationDidEnd can register it again on its own.
    observeKeyboardHide();
}

void PagesKeyboardHandler::observeKeyboardHide() {
    std::weak_ptr<PagesKeyboardHandler> weak = weak_from_this();
    hideObserver_ = NotificationCenter::defaultCenter().addObserverForName(
        Keyboard::kWillHideNotification, [weak](const Notification&) {
            if (auto strong = weak.lock()) {
                strong->keyboardWillHide();
            }
        });
}

void PagesKeyboardHandler::rotationWillBegin() {
    // The keyboard that hides during the rotation must not reset the page.
    hideObserver_.reset();
}

void PagesKeyboardHandler::rotationDidEnd() {
    // Registers again first, then places the cursor using whatever keyboard height is stored at
    // that moment.
    observeKeyboardHide();
    changeCursorPositionInTextBox();
}

void PagesKeyboardHandler::keyboardWillShow(const Notification& notification) {
    auto pages = pages_.lock();
    if (!pages) {
        return;
    }
    // The keyboard's starting frame. When this lookup gives null, the stored keyboard height keeps
    // its earlier value.
    const auto* begin = notification.object.objectForKey(Keyboard::kFrameBeginUserInfoKey).value<Rect>();
    auto& tools = ToolsManager::sharedToolsManager();
    const int orientation = tools.currentInterfaceOrientation();
    if (begin) {
        // For orientation 3 or 4 the frame's width is stored as the height, and for 1 or 2 its
        // height. Any other value, including 0, leaves the stored height as it was.
        if (orientation == 3 || orientation == 4) {
            tools.setKeyboardHeight(begin->width());
        } else if (orientation == 1 || orientation == 2) {
            tools.setKeyboardHeight(begin->height());
        }
    }
    // The frame is read before the animation, so the view keeps its size and only rises by the
    // bar's height. With a 44-point bar, its top goes to -44.
    const Rect frame = pages->frame();
    View::animate(PagesController::kAnimationDuration, [&] {
        pages->setFrame(Rect(0, -PagesToolBar::getActualSize().height, frame.width(), frame.height()));
    });
}

void PagesKeyboardHandler::keyboardWillHide() {
    auto pages = pages_.lock();
    if (!pages) {
        return;
    }
    postNotification("HidePopOver");
    if (const auto& pageView = pages->currentPageView()) {
        pageView->checkSizeAndZoomWithAnimation(false);
    }
    // With the height at 0, K is 63, which is not an accepted sum. Later cursorCenterY calls
    // therefore return none, and the page stays where checkSizeAndZoomWithAnimation left it.
    ToolsManager::sharedToolsManager().setKeyboardHeight(0);
    View::animate(
        PagesController::kAnimationDuration,
        [&] {
            // The bar and the view both return to y 0 at their current sizes, which undoes the
            // rise made in keyboardWillShow.
            if (const auto& bar = pages->pagesToolBar()) {
                bar->setFrame(Rect(0, 0, bar->frame().width(), bar->frame().height()));
            }
            pages->setFrame(Rect(0, 0, pages->frame().width(), pages->frame().height()));
        },
        [](bool) { log("Notebook view back in place"); });
}

// Only keyboard heights of 303, 327, 391 and 415 give a result, since those are the heights that
// make the sums checked below. Any other height returns none, and the caller then leaves the page
// where it is.
std::optional<double> PagesKeyboardHandler::cursorCenterY(double keyboardHeight, double boundsHeight,
                                                          double frameHeight, const Rect& pageFrame,
                                                          double pageCenterY, double cursorY) {
    const double k = keyboardHeight + 63;
    if (k != 366 && k != 390 && k != 454 && k != 478) {
        return std::nullopt;
    }
    // Moves the centre by the cursor's distance below the middle of the area above the keyboard.
    // For example, with bounds 1004 and K 366 that middle is 319; a cursor at 500 with the centre
    // at 502 gives y = 502 - 181 = 321.
    double y = pageCenterY - (cursorY - (boundsHeight - k) / 2);
    const double lowest = (frameHeight - k) - (pageFrame.height() - pageFrame.minY()) / 2 +
                          PagesToolBar::getActualSize().height - 3;
    const double rest = pageFrame.minY() + pageFrame.height() / 2;
    // The page is never pushed below its resting centre, the middle of pageFrame. The lowest limit
    // is applied last, so it wins when the two limits cross.
    if (y > rest) {
        y = rest;
    }
    if (y < lowest) {
        y = lowest;
    }
    return y;
}

void PagesKeyboardHandler::setCursorHeightReader(std::function<double(const View&)> reader) {
    cursorHeightReader() = std::move(reader);
}

void PagesKeyboardHandler::changeCursorPositionInTextBox() {
    auto pages = pages_.lock();
    auto box = ToolsManager::sharedToolsManager().editingTextBox();
    if (!pages || !box || !pages->currentPageView()) {
        return;
    }
    auto pageView = pages->currentPageView();
    // Gives the cursor's y in the notebook view: the box's top in the page view, plus the cursor's
    // height inside the box, plus the page view's top.
    const double cursorHeight = cursorHeightReader() ? cursorHeightReader()(*box) : 0;
    const double cursorY = box->frame().minY() + cursorHeight + pageView->frame().minY();
    const Point center = pageView->center();
    const auto y =
        cursorCenterY(ToolsManager::sharedToolsManager().keyboardHeight(), pages->bounds().height(),
                      pages->frame().height(), pages->currentPageFrame(), center.y, cursorY);
    if (!y) {
        return;
    }
    // Only the centre's y changes; x stays where it was.
    View::animate(PagesController::kAnimationDuration, [&] { pageView->setCenter(Point{center.x, *y}); });
}

} // namespace scribora
