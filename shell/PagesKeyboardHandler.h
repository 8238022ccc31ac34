#pragma once
// The notebook view's keyboard handling. While the keyboard shows, the view
// rides up by the editor bar's height and the page view moves so that the
// editing text box's cursor line stays above the keyboard; when it hides,
// the page, the bar and the view go back. The keyboard that hides with a
// rotation leaves them alone. Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class View;
}

namespace scribora {

class PagesController;

class PagesKeyboardHandler : public std::enable_shared_from_this<PagesKeyboardHandler> {
public:
    // `pages` is the notebook view it moves; not retained.
    explicit PagesKeyboardHandler(std::weak_ptr<PagesController> pages);

    // Follows the keyboard and "ChangeCursorPosition" from now on.
    void observe();
    // Around a rotation: the keyboard's hiding is ignored until it is over,
    // then the cursor is put above the keyboard of the new shape.
    void rotationWillBegin();
    void rotationDidEnd();

    // Moves the page view so the editing text box's cursor stays above the keyboard.
    void changeCursorPositionInTextBox();

    // Where a page view's centre goes so that the cursor line sits at
    // (H - K) / 2 of the notebook view: K = keyboard height + 63, c = the
    // cursor's y in the view. None for a keyboard height it does not know.
    static std::optional<double> cursorCenterY(double keyboardHeight, double boundsHeight, double frameHeight,
                                               const platform::Rect& pageFrame, double pageCenterY,
                                               double cursorY);
    // Reads the cursor's height inside a text box (text boxes provide it).
    static void setCursorHeightReader(std::function<double(const platform::View& textBox)> reader);

private:
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide();
    void observeKeyboardHide();

    std::weak_ptr<PagesController> pages_;
    platform::ObserverToken cursorObserver_;
    platform::ObserverToken showObserver_;
    platform::ObserverToken hideObserver_;
};

} // namespace scribora
