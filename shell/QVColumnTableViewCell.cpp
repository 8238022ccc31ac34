/*
 * Base cell view for the column grid. The constructor stores the style and reuse identifier, and
 * didCreate builds the clear content view that the cell's own subviews go into. Background and
 * selected-background views are stretched to fill the cell, and the selected-background view's
 * alpha follows the selected and highlighted flags. An accessory view is set at any time but is
 * only added and placed by layoutSubviews, which then narrows the content view to the space left
 * of it.
 */
#include "shell/QVColumnTableViewCell.h"

#include <cmath>

namespace scribora {

using platform::Rect;
using platform::View;

// The 320×44 frame is only a starting size; the grid sets the real frame when it places the cell.
QVColumnTableViewCell::QVColumnTableViewCell(int style, std::optional<std::string> reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

void QVColumnTableViewCell::didCreate() {
    // Created from bounds() with flexible size so it tracks the cell until an accessory narrows it
    // in layoutSubviews.
    contentView_ = View::create(bounds());
    contentView_->setBackgroundColor(platform::Color::clear());
    contentView_->setOpaque(false);
    contentView_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    addSubview(contentView_);
}

// Swaps the view in a slot: the old one leaves the cell, the new one fills it.
bool QVColumnTableViewCell::replaceFillingView(std::shared_ptr<View>& slot,
                                               const std::shared_ptr<View>& view) {
    // Setting the same view again changes nothing and returns false, so the caller inserts
    // nothing.
    if (view == slot) {
        return false;
    }
    if (slot) {
        slot->removeFromSuperview();
    }
    slot = view;
    if (view) {
        view->setAutoresizingMask(platform::AutoresizingFlexibleSize);
        view->setFrame(bounds());
    }
    // True only when a new non-null view was stored, which is the caller's cue to insert it;
    // passing null just removes the old view.
    return view != nullptr;
}

void QVColumnTableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (replaceFillingView(backgroundView_, view)) {
        // Index 0 puts the background behind every other subview, including the selected
        // background and content view.
        insertSubview(view, 0);
    }
}

void QVColumnTableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (replaceFillingView(selectedBackgroundView_, view)) {
        insertSubviewBelow(view, contentView_);
        // A view set while the cell is already selected or highlighted shows at once instead of
        // waiting for the next state change.
        view->setAlpha(selected_ || highlighted_ ? 1 : 0);
    }
}

void QVColumnTableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (view == accessoryView_) {
        return;
    }
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = view;
    // The new accessory is not added here; layoutSubviews adds and places it.
    setNeedsLayout();
}

void QVColumnTableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    updateSelectedBackground(animated);
}

void QVColumnTableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    updateSelectedBackground(animated);
}

void QVColumnTableViewCell::setEditing(bool editing, bool animated) {
    if (editing == editing_) {
        return;
    }
    editing_ = editing;
    updateSelectedBackground(animated);
}

void QVColumnTableViewCell::updateSelectedBackground(bool animated) {
    if (!selectedBackgroundView_) {
        return;
    }
    const double alpha = selected_ || highlighted_ ? 1 : 0;
    auto view = selectedBackgroundView_;
    if (animated) {
        View::animate(0.1, [&] { view->setAlpha(alpha); });
    } else {
        view->setAlpha(alpha);
    }
}

void QVColumnTableViewCell::layoutSubviews() {
    const Rect b = bounds();
    double contentWidth = b.size.width;
    if (accessoryView_) {
        // The accessory joins the cell lazily on the first layout after it is set.
        if (accessoryView_->superview().get() != this) {
            addSubview(accessoryView_);
        }
        const platform::Size s = accessoryView_->bounds().size;
        // The accessory keeps its own size, sits 8 points from the right edge and is centred
        // vertically. For a 320×44 cell with a 24×24 accessory, x = 288 and y = 10, so the content
        // view becomes 288 wide.
        const double x = std::floor(b.size.width - 8 - s.width);
        const double y = std::floor((b.size.height - s.height) / 2);
        accessoryView_->setFrame(Rect(x, y, s.width, s.height));
        contentWidth = x;
    }
    contentView_->setFrame(Rect(0, 0, contentWidth, b.size.height));
}

} // namespace scribora
