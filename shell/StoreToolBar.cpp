/*
 * Lays out the store's top bar once the bar exists: the bar background, a bold "Store" title kept
 * centered as the width changes, and a styled Back button in the top left. The button's
 * touch-up-inside goes to backButtonTouchSelector, which only forwards to the handler given
 * through setBackButtonTouchSelector, so what "back" means is left to the owner.
 */
#include "shell/StoreToolBar.h"

#include "editor/BarStyle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/PanelStyle.h"

namespace scribora {

using namespace platform;

namespace {

const Rect kCloseButtonFrame(8, 7, 64, 30);

} // namespace

StoreToolBar::StoreToolBar(const Rect& frame) : View(frame) {}

// The subviews are built here, not in the constructor, because the button's target comes from
// shared_from_this, which needs the bar to be already owned by a shared pointer.
void StoreToolBar::didCreate() {
    View::didCreate();
    setAutoresizingMask(AutoresizingFlexibleWidth);
    bgImageView_ = bar_style::addBackground(*this, bounds());

    // The 300-point label starts 150 points left of the middle, so it is centered: at width 768
    // its x is 234. The flexible side margins keep it centered when the bar is resized.
    titleLabel_ = View::create<Label>(Rect(bounds().midX() - 150, 0, 300, kHeight));
    titleLabel_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    bar_style::styleTitle(*titleLabel_, Font("Helvetica-Bold", 20));
    titleLabel_->setText("Store");
    addSubview(titleLabel_);

    closeButton_ = View::create<Button>(ButtonType::Custom, kCloseButtonFrame);
    panel_style::styleButton(*closeButton_, "normal_btn.png", "over_btn.png");
    closeButton_->setTitleFont(Font("Helvetica-Bold", 12));
    closeButton_->setTitle(std::string("Back"));
    closeButton_->addTarget(std::static_pointer_cast<StoreToolBar>(shared_from_this()),
                            &StoreToolBar::backButtonTouchSelector, ControlEventTouchUpInside);
    addSubview(closeButton_);
}

void StoreToolBar::backButtonTouchSelector() {
    // Whatever handler was last set runs here; the bar keeps no other state about going back.
    backHandler_();
}

} // namespace scribora
