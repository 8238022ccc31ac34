/*
 * Builds the top bar once the view is created: didCreate tags it, lets it stretch in width and
 * calls initUI, which adds the styled background, the back button and the bold title label.
 * layoutSubviews keeps the title centred whenever the width changes, while the back button stays
 * at its fixed place on the left. A tap on back goes through backTouched to the handler the owner
 * set with setBackButtonTouchSelector; the bar does nothing else on back.
 */
#include "promotion/more/MoreToolBar.h"

#include "editor/BarStyle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace scribora {

using namespace platform;

namespace {

// In the 44-point bar a 30-point button at y 7 leaves 7 points below it as well (7 + 30 + 7 = 44).
constexpr double kBackX = 8;
constexpr double kBackY = 7;
constexpr double kBackWidth = 64;
constexpr double kBackHeight = 30;
// The title is 300 wide and as high as the bar; only its centre is moved later.
constexpr double kTitleWidth = 300;

} // namespace

MoreToolBar::MoreToolBar(const Rect& frame) : View(frame) {}

void MoreToolBar::didCreate() {
    View::didCreate();
    setTag(kTag);
    setAutoresizingMask(AutoresizingFlexibleWidth);
    initUI();
}

void MoreToolBar::initUI() {
    background_ = bar_style::addBackground(*this, bounds());
    background_->setTag(kBackgroundTag);

    backButton_ = View::create<Button>(ButtonType::Custom, Rect(kBackX, kBackY, kBackWidth, kBackHeight));
    backButton_->setTag(kBackButtonTag);
    bar_style::styleButton(*backButton_, 12);
    backButton_->setTitle(std::string("Back"));
    // shared_from_this needs the view to be owned by a shared pointer already, which is why the
    // controls are made from didCreate and not in the constructor.
    backButton_->addTarget(std::static_pointer_cast<MoreToolBar>(shared_from_this()),
                           &MoreToolBar::backTouched, ControlEventTouchUpInside);
    addSubview(backButton_);

    titleLabel_ = View::create<Label>(Rect(0, 0, kTitleWidth, getActualHeight()));
    bar_style::styleTitle(*titleLabel_, Font::boldSystemFont(20));
    titleLabel_->setText("Scribora");
    addSubview(titleLabel_);
    // Run once now so the title is centred before the first layout pass.
    layoutSubviews();
}

void MoreToolBar::layoutSubviews() {
    View::layoutSubviews();
    if (titleLabel_) {
        // With a 768-point width the title's centre is (384, 22).
        titleLabel_->setCenter(Point{bounds().size.width / 2, getActualHeight() / 2});
    }
}

void MoreToolBar::backTouched() {
    backButtonTouchSelector_();
}

} // namespace scribora
