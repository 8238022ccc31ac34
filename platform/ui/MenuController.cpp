/*
 * Shows an edit menu as a bar of items above or below a target rectangle in the target view's
 * window, and sends the chosen action to the window's first responder. One shared MenuController
 * owns one MenuBarView, which is created on first use and reused. setMenuVisible keeps only the
 * actions the responder accepts and adds the bar to the window, and layout places the bar against
 * the target. A touch ending on an item calls itemTapped, which hides the bar and performs the
 * action.
 */
#include "platform/ui/MenuController.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/CalloutShape.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const Font& itemFont() {
    static const Font font = Font::boldSystemFont(14);
    return font;
}

constexpr double kRadius = 8;

// The callout outline used both for drawing and for clamping the arrow tip, with the arrow size
// taken from MenuController.
CalloutShape shape() {
    return {kRadius, MenuController::kArrowHeight, MenuController::kArrowBase};
}

} // namespace

// The bar: items side by side with thin separators, the arrow below it (or
// above when the menu sits under its target). It highlights the item under
// the finger and reports the item a touch ends on.
class MenuBarView : public View {
public:
    MenuBarView() {
        setOpaque(false);
        setMultipleTouchEnabled(false);
    }

    // Widths are measured once per item list: the title's width rounded up, plus padding on both
    // sides. A new list drops any highlight.
    void setItems(std::vector<MenuItem> items) {
        items_ = std::move(items);
        widths_.clear();
        for (const auto& item : items_) {
            widths_.push_back(std::ceil(sizeWithFont(item.title, itemFont()).width) +
                              2 * MenuController::kItemPadding);
        }
        highlighted_ = -1;
        setNeedsDisplay();
    }
    const std::vector<MenuItem>& items() const { return items_; }
    // Adds one point for each separator between items, so widths 50, 60 and 70 give 182; an empty
    // bar gives 0.
    double barWidth() const {
        double w = 0;
        for (double item : widths_) {
            w += item;
        }
        return w + double(std::max<std::size_t>(1, widths_.size()) - 1); // separators
    }
    void setArrow(bool down, double offset) {
        down_ = down;
        offset_ = offset;
        setNeedsDisplay();
    }

    // With the arrow pointing down, the bar sits at the top of the view and the arrow below it;
    // otherwise the arrow takes the top kArrowHeight points.
    Rect barRect() const {
        const Rect& b = bounds();
        return down_ ? Rect(0, 0, b.width(), MenuController::kBarHeight)
                     : Rect(0, MenuController::kArrowHeight, b.width(), MenuController::kBarHeight);
    }

    // Touches count up to one arrow height above or below the bar. Each item's span includes the
    // one-point separator after it. Points left of 0 or past the last item hit nothing.
    int itemAt(Point p) const {
        const Rect bar = barRect();
        if (p.y < bar.minY() - MenuController::kArrowHeight ||
            p.y > bar.maxY() + MenuController::kArrowHeight) {
            return -1;
        }
        double x = 0;
        for (std::size_t i = 0; i < widths_.size(); ++i) {
            if (p.x >= x && p.x < x + widths_[i] + 1) {
                return int(i);
            }
            x += widths_[i] + 1;
        }
        return -1;
    }

    // The highlight follows the finger; an item is only chosen when the touch ends on it.
    void touchesBegan(const TouchSet& touches, const Event&) override {
        setHighlightedItem(itemAt(touches.anyObject()->locationInView(this)));
    }
    void touchesMoved(const TouchSet& touches, const Event&) override {
        setHighlightedItem(itemAt(touches.anyObject()->locationInView(this)));
    }
    void touchesEnded(const TouchSet& touches, const Event&) override {
        int item = itemAt(touches.anyObject()->locationInView(this));
        setHighlightedItem(-1);
        if (item >= 0) {
            MenuController::shared().itemTapped(items_[std::size_t(item)].action);
        }
    }
    void touchesCancelled(const TouchSet&, const Event&) override { setHighlightedItem(-1); }

    void drawRect(GraphicsContext& context, const Rect&) override {
        const Rect bar = barRect();
        // The path covers the bar and its arrow, so the fill, the highlight and the border all
        // follow the callout outline.
        const QPainterPath path = shape().path(bar, down_ ? CalloutSide::Bottom : CalloutSide::Top, offset_);

        QPainter& p = context.painter();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, bar.minY(), 0, bar.maxY());
        fill.setColorAt(0, QColor(0x4a, 0x4a, 0x4a, 240));
        fill.setColorAt(0.5, QColor(0x14, 0x14, 0x14, 240));
        fill.setColorAt(1, QColor(0x05, 0x05, 0x05, 240));
        p.fillPath(path, fill);
        // The highlighted item's x is the sum of the widths and separators before it. Its
        // rectangle is intersected with the outline so the end items keep the rounded corners.
        if (highlighted_ >= 0) {
            double x = 0;
            for (int i = 0; i < highlighted_; ++i) {
                x += widths_[std::size_t(i)] + 1;
            }
            QLinearGradient blue(0, bar.minY(), 0, bar.maxY());
            blue.setColorAt(0, QColor(0x05, 0x8c, 0xf5));
            blue.setColorAt(1, QColor(0x01, 0x5e, 0xe6));
            QPainterPath item;
            item.addRect(QRectF(x, bar.minY(), widths_[std::size_t(highlighted_)], bar.height()));
            p.fillPath(item.intersected(path), blue);
        }
        p.setPen(QPen(QColor(0, 0, 0, 220), 1));
        p.drawPath(path);
        p.restore();

        // Items and the separators between them: a dark line with a light one beside it.
        TextStyle style;
        style.font = itemFont();
        style.color = Color::white();
        style.alignment = TextAlignment::Center;
        style.lineBreakMode = LineBreakMode::TailTruncation;
        style.numberOfLines = 1;
        style.shadowColor = Color::fromWhite(0, 0.6);
        style.shadowOffset = {0, -1};
        const double lineHeight = itemFont().lineHeight();
        double x = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            context.drawText(items_[i].title,
                             Rect(x, bar.midY() - lineHeight / 2, widths_[i], std::ceil(lineHeight)), style);
            x += widths_[i];
            if (i + 1 < items_.size()) {
                context.strokeLine({x + 0.5, bar.minY() + 1}, {x + 0.5, bar.maxY() - 1},
                                   Color::fromWhite(0, 0.9), 1);
                context.strokeLine({x + 1.5, bar.minY() + 1}, {x + 1.5, bar.maxY() - 1},
                                   Color::fromWhite(1, 0.2), 1);
                x += 1;
            }
        }
    }

private:
    void setHighlightedItem(int item) {
        if (item != highlighted_) {
            highlighted_ = item;
            setNeedsDisplay();
        }
    }

    std::vector<MenuItem> items_;
    std::vector<double> widths_;
    int highlighted_ = -1;
    bool down_ = true;
    double offset_ = 0;
};

// A function-local static, so the one controller is built on first use.
MenuController& MenuController::shared() {
    static MenuController controller;
    return controller;
}

// Standard edit actions; custom items are added after these, and the order here is the order
// shown.
const std::vector<MenuItem>& MenuController::systemItems() {
    static const std::vector<MenuItem> items{
        {"Cut", "cut:"},     {"Copy", "copy:"},     {"Select", "select:"}, {"Select All", "selectAll:"},
        {"Paste", "paste:"}, {"Delete", "delete:"},
    };
    return items;
}

// A visible menu moves at once to the new target; a hidden one only records it.
void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
    targetRect_ = rect;
    targetView_ = view;
    if (visible_) {
        layout();
    }
}

std::vector<MenuItem> MenuController::visibleItems() const {
    return visible_ && bar_ ? static_cast<MenuBarView&>(*bar_).items() : std::vector<MenuItem>{};
}

Rect MenuController::menuFrame() const {
    return visible_ && bar_ ? bar_->frame() : Rect::null();
}

// Rebuilds the items and position of a shown menu; a hidden menu stays hidden.
void MenuController::update() {
    if (visible_) {
        setMenuVisible(true, false);
    }
}

// Showing needs a live target view in a window and at least one item that the first responder
// accepts with the bar as sender. Otherwise the call falls through to hiding.
void MenuController::setMenuVisible(bool visible, bool animated) {
    if (!bar_) {
        bar_ = View::create<MenuBarView>();
    }
    auto& bar = static_cast<MenuBarView&>(*bar_);
    auto target = targetView_.lock();
    auto window = target ? target->window() : nullptr;
    if (visible && window) {
        std::vector<MenuItem> accepted;
        if (auto responder = window->firstResponder()) {
            std::vector<MenuItem> all = systemItems();
            all.insert(all.end(), items_.begin(), items_.end());
            for (const auto& item : all) {
                if (responder->canPerformAction(item.action, bar_.get())) {
                    accepted.push_back(item);
                }
            }
        }
        if (!accepted.empty()) {
            // Fading in happens only when the bar was not already shown in this window, so
            // refreshing a shown menu does not flash.
            const bool wasVisible = visible_ && bar_->superview() == window;
            bar.setItems(std::move(accepted));
            bar_->removeAllAnimations();
            window->addSubview(bar_); // on top of everything, also when already shown
            bar_->setUserInteractionEnabled(true);
            visible_ = true;
            layout();
            if (animated && !wasVisible) {
                bar_->setAlpha(0);
                View::animate(kFadeDuration, 0, {.allowUserInteraction = true}, [&] { bar_->setAlpha(1); });
            } else {
                bar_->setAlpha(1);
            }
            return;
        }
    }
    // Hiding, or nothing to show.
    if (!visible_) {
        // Hiding an already hidden menu does nothing.
        return;
    }
    visible_ = false;
    bar_->setUserInteractionEnabled(false);
    // Without animation, or when the bar has no superview, it is removed at once.
    if (!animated || !bar_->superview()) {
        bar_->removeFromSuperview();
        return;
    }
    // The completion holds its own reference to the bar and removes it only if the fade finished.
    auto view = bar_;
    View::animate(
        kFadeDuration, [&] { view->setAlpha(0); },
        [view](bool finished) {
            if (finished) {
                view->removeFromSuperview();
            }
        });
}

// Works in window coordinates. Where the target overlaps the window, only its visible part is
// used; a target wholly off screen keeps its full rectangle.
void MenuController::layout() {
    auto target = targetView_.lock();
    auto window = target ? target->window() : nullptr;
    if (!window || !bar_) {
        return;
    }
    auto& bar = static_cast<MenuBarView&>(*bar_);
    const Rect area = window->bounds();
    Rect rect = target->convertRectToView(targetRect_, window.get());
    if (Rect seen = rect.intersection(area); !seen.isNull()) {
        rect = seen;
    }
    const double width = std::min(bar.barWidth(), area.width() - 2 * kScreenMargin);
    const double height = kBarHeight + kArrowHeight;
    const double top = area.minY() + Screen::kStatusBarHeight + kScreenMargin;
    const double bottom = area.maxY() - kScreenMargin;
    double y;
    // Above the target is preferred and below it comes next. The top limit keeps the bar clear of
    // the status bar plus the margin.
    if (rect.minY() - height >= top) {
        y = rect.minY() - height;
        arrowDown_ = true;
    } else if (rect.maxY() + height <= bottom) {
        y = rect.maxY();
        arrowDown_ = false;
    } else {
        // A target taller than the screen: the menu goes inside it, at the top of what is seen.
        y = std::max(top, rect.minY());
        arrowDown_ = false;
    }
    // Centres on the target, then clamps into the margins; std::max keeps the upper limit from
    // falling below the lower one when the bar fills the width. A target near the left edge thus
    // puts the bar at the left margin, and the shape clamps the arrow's offset so it stays on the
    // bar.
    const double x = std::clamp(std::round(rect.midX() - width / 2), area.minX() + kScreenMargin,
                                std::max(area.minX() + kScreenMargin, area.maxX() - kScreenMargin - width));
    const double offset = shape().clampedTipOffset(rect.midX() - x, width);
    bar_->setFrame(Rect(x, std::round(y), width, height));
    bar.setArrow(arrowDown_, offset);
}

// The responder and the sender are taken before hiding, and the action is checked again before it
// is performed.
void MenuController::itemTapped(const std::string& action) {
    auto target = targetView_.lock();
    auto window = target ? target->window() : nullptr;
    auto responder = window ? window->firstResponder() : nullptr;
    auto sender = bar_;
    setMenuVisible(false, true);
    if (responder && responder->canPerformAction(action, sender.get())) {
        responder->performAction(action, sender.get());
    }
}

} // namespace platform
