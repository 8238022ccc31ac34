/*
 * Content of a small question panel: a 260×44 view with a confirm button at the left edge and a
 * cancel button at the right edge. loadView builds the view and buttons, and viewDidLoad styles
 * them and applies the titles that were set before the view loaded. Each button's touch-up calls
 * the action stored for it.
 */
#include "shell/QuestionVC.h"

#include "editor/ResizableImage.h"
#include "platform/graphics/Font.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace scribora {

using namespace platform;

namespace {

constexpr double kWidth = 260;
constexpr double kHeight = 44;
constexpr double kButtonWidth = 122;

} // namespace

void QuestionVC::loadView() {
    auto view = View::create<View>(Rect(0, 0, kWidth, kHeight));
    view->setBackgroundColor(Color{0.17, 0.12, 0.08, 1});
    // The buttons' targets need the controller as a shared pointer, so this controller must be
    // owned by one.
    auto self = std::static_pointer_cast<QuestionVC>(shared_from_this());
    okButton_ = View::create<Button>(ButtonType::Custom, Rect(0, 7, kButtonWidth, 30));
    okButton_->addTarget(self, &QuestionVC::okButtonTouchSelector, ControlEventTouchUpInside);
    // The cancel button starts at 260 − 122 = 138, which leaves a 16-point gap between the two
    // buttons.
    cancelButton_ =
        View::create<Button>(ButtonType::Custom, Rect(kWidth - kButtonWidth, 7, kButtonWidth, 30));
    cancelButton_->addTarget(self, &QuestionVC::cancelButtonTouchSelector, ControlEventTouchUpInside);
    view->addSubview(okButton_);
    view->addSubview(cancelButton_);
    setView(view);
}

void QuestionVC::viewDidLoad() {
    // Caps of 6 points on the left and right keep the button ends fixed while the middle stretches
    // to 122 points.
    const EdgeInsets caps{0, 6, 0, 6};
    const Image red = resizableImageWithInsets(imageNamed("btn-red.png"), caps);
    const Image black = resizableImageWithInsets(imageNamed("btn-black.png"), caps);
    // Normal and highlighted states get the same image, so pressing a button does not change its
    // background.
    for (unsigned state : {unsigned(ControlStateNormal), unsigned(ControlStateHighlighted)}) {
        okButton_->setBackgroundImage(red, state);
        cancelButton_->setBackgroundImage(black, state);
    }
    for (const auto& button : {okButton_, cancelButton_}) {
        button->setTitleFont(Font::boldSystemFont(14));
        button->setTitleColor(Color::white());
        button->setTitleShadowOffset(Size{0, -1});
    }
    // The titles are copied into the buttons only here, so setting a title after the view has
    // loaded does not show.
    okButton_->setTitle(okButtonTitle_);
    cancelButton_->setTitle(cancelButtonTitle_);
}

void QuestionVC::okButtonTouchSelector() {
    logAnalyticsEvent("Нажали на кнопку Delete на скрине Confirm deletion");
    // The event is logged before the stored action runs.
    okSelector_();
}

void QuestionVC::cancelButtonTouchSelector() {
    cancelSelector_();
}

} // namespace scribora
