/*
 * Lays out one store row and keeps its state button in step with the pack it shows. didCreate
 * builds the subviews and subscribes the cell to the pack status notification. setData fills in
 * the texts and makes the pack post its state; statusChanged receives that and restyles the button
 * through applyState. layoutSubviews places everything from the cell width, sizing the button with
 * the same per-state size applyState uses. A tap on the button passes the pack to rowAction_ while
 * the pack is not installed.
 */
#include "shell/InAppItemCell.h"

#include "editor/ResizableImage.h"
#include "model/InAppObject.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace scribora {

using namespace platform;

namespace {

constexpr double kSide = 25;
constexpr double kSelectionAlpha = 0.5;

Image buttonImage(const char* name) {
    return resizableImageWithInsets(imageNamed(name), EdgeInsets{0, 6, 0, 6});
}

// Title, size, enabling and backgrounds of the state button for a pack state.
void applyState(Button& button, int state) {
    button.setTitle(TarvelUtils::getTitleForButtonWithInAppState(state));
    const Size size = TarvelUtils::getSizeForButtonWithInAppState(state);
    const Point origin = button.frame().origin;
    // Keeps the button's origin and takes its size from the state; layoutSubviews later moves the
    // button to the right edge.
    button.setFrame(Rect(origin.x, origin.y, size.width, size.height));
    // Only a pack that is not installed can be tapped; every other state shows a disabled button.
    button.setEnabled(state == InAppObject::NotInstalled);
    const bool installed = state == InAppObject::Installed;
    // An installed pack gets the gray picture in every control state; other states are red, with
    // the over picture while highlighted.
    const Image normal = buttonImage(installed ? "gray_btn.png" : "red_btn.png");
    button.setBackgroundImage(normal, ControlStateNormal);
    button.setBackgroundImage(installed ? normal : buttonImage("red_btn_over.png"), ControlStateHighlighted);
    button.setBackgroundImage(normal, ControlStateSelected);
    button.setBackgroundImage(normal, ControlStateDisabled);
}

} // namespace

InAppItemCell::InAppItemCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

InAppItemCell::~InAppItemCell() {
    // Unsubscribes the cell from the notification center it joined in didCreate.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void InAppItemCell::didCreate() {
    TableViewCell::didCreate();
    auto self = std::static_pointer_cast<InAppItemCell>(shared_from_this());
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());

    // Covers the whole cell at index 0, behind the cell's other subviews, and stays hidden until
    // setSelected shows it at half opacity.
    selectedImageView_ = View::create<ImageView>(bounds());
    selectedImageView_->setImage(
        resizableImageWithInsets(imageNamed("left_background.png"), EdgeInsets{1, 0, 1, 0}));
    selectedImageView_->setAlpha(kSelectionAlpha);
    selectedImageView_->setHidden(true);
    insertSubview(selectedImageView_, 0);

    titleLabel_ = View::create<Label>();
    titleLabel_->setFont(Font("Helvetica-Bold", 21));
    titleLabel_->setTextColor(Color::fromWhite(0.8828125));
    titleLabel_->setBackgroundColor(Color::clear());
    contentView()->addSubview(titleLabel_);

    descriptionTextView_ = View::create<TextView>();
    descriptionTextView_->setEditable(false);
    descriptionTextView_->setUserInteractionEnabled(false);
    descriptionTextView_->setFont(Font("Helvetica", 12));
    descriptionTextView_->setTextColor(Color::fromWhite(0.59765625));
    descriptionTextView_->setBackgroundColor(Color::clear());
    // Pulled up and left by the text's own margins, so it lines up with the title.
    descriptionTextView_->setContentInset(
        EdgeInsets{-TextView::kTextContainerInset.top, -TextView::kTextContainerInset.left, 0, 0});
    contentView()->addSubview(descriptionTextView_);

    stateButton_ = View::create<Button>(ButtonType::Custom);
    stateButton_->setTitleFont(Font("Helvetica-Bold", 12));
    stateButton_->setTitleColor(Color::white());
    stateButton_->setTitleShadowColor(Color{0, 0, 0, 0.5});
    stateButton_->setTitleShadowOffset(Size{0, -1});
    stateButton_->addTarget(self, &InAppItemCell::stateButtonTouchSelector, ControlEventTouchUpInside);
    // Styled as not installed until the pack posts its real state.
    applyState(*stateButton_, InAppObject::NotInstalled);
    contentView()->addSubview(stateButton_);

    separatorImageView_ = View::create<ImageView>();
    separatorImageView_->setImage(imageNamed("store_separator.png"));
    contentView()->addSubview(separatorImageView_);

    // Every cell observes the same notification name, so statusChanged filters by pack.
    NotificationCenter::defaultCenter().addObserver(self, &InAppItemCell::statusChanged,
                                                    InAppObject::kStatusChangedNotification);
}

void InAppItemCell::setData(const std::shared_ptr<InAppObject>& data) {
    data_ = data;
    // A null pack clears data_ and leaves the texts and the button as they were.
    if (!data_) {
        return;
    }
    data_->setState(data_->state());
    titleLabel_->setText(data_->productTitle());
    descriptionTextView_->setText(data_->productDescription());
    setNeedsLayout();
}

void InAppItemCell::statusChanged(const Notification& notification) {
    // Ignores notifications for other packs, compared by object identity, and every notification
    // while no pack is set.
    if (!data_ || notification.object.asObject<InAppObject>() != data_) {
        return;
    }
    applyState(*stateButton_, data_->state());
    setNeedsLayout();
}

void InAppItemCell::stateButtonTouchSelector() {
    // Only a pack that is not installed is passed on, the same rule that enables the button in
    // applyState.
    if (data_ && data_->state() == InAppObject::NotInstalled) {
        rowAction_(data_);
    }
}

void InAppItemCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    selectedImageView_->setHidden(!selected);
}

void InAppItemCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    selectedImageView_->setFrame(bounds());
    titleLabel_->setFrame(Rect(kSide, 20, w - 2 * kSide, 25));
    // Traced: the title spans y 20 to 45, the description runs from 44 to 94 and the button's top
    // is at 93, each overlapping the previous by one point.
    const double descriptionTop = titleLabel_->frame().maxY() - 1;
    descriptionTextView_->setFrame(Rect(kSide, descriptionTop, w - 2 * kSide, 50));
    // This is the same per-state size applyState uses, so the frame matches the styled button;
    // without a pack the not-installed size is used.
    const Size size =
        TarvelUtils::getSizeForButtonWithInAppState(data_ ? data_->state() : InAppObject::NotInstalled);
    stateButton_->setFrame(
        Rect(w - size.width - kSide, descriptionTextView_->frame().maxY() - 1, size.width, size.height));
    // A 2-point separator runs along the bottom edge.
    separatorImageView_->setFrame(Rect(0, h - 2, w, 2));
}

} // namespace scribora
