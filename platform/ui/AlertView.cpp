/*
 * Builds, lays out, draws and queues alerts. The constructor only stores the texts, and didCreate
 * turns them into labels and AlertButton views; layoutSubviews sizes the box from the text heights
 * and the button count. One shared slot holds the on-screen alert weakly and a deque holds the
 * waiting ones strongly; show either presents an alert or queues it, and finishDismissal presents
 * the next in line. Taps go through buttonTapped, code goes through dismissWithClickedButtonIndex,
 * and both end in finishDismissal, guarded by the visible_ and dismissing_ flags so that each
 * alert is torn down once.
 */
#include "platform/ui/AlertView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <deque>

namespace platform {

namespace {

// Layout metrics: side margin of the labels, top inset, gap between title and message, button
// height, gap between buttons, side inset of the buttons, bottom inset and corner radius of the
// box.
constexpr double kMargin = 12;
constexpr double kTop = 18;
constexpr double kLabelGap = 8;
constexpr double kButtonHeight = 43;
constexpr double kButtonGap = 8;
constexpr double kButtonMargin = 11;
constexpr double kBottom = 14;
constexpr double kRadius = 10;

// The on-screen alert is held weakly so it is freed once dismissed and unreferenced; waiting
// alerts are held strongly so a queued alert with no other owner still lives until its turn.
struct AlertSlots {
    std::weak_ptr<AlertView> visible;
    std::deque<std::shared_ptr<AlertView>> waiting;
};

// A function-local static, so there is one queue for the process, built on first use.
AlertSlots& alertQueue() {
    static AlertSlots s;
    return s;
}

// The dimmed window behind an alert: it takes every touch and does nothing.
class AlertDimmingView : public View {
public:
    explicit AlertDimmingView(const Rect& frame) : View(frame) {
        setOpaque(false);
        setBackgroundColor(Color::fromWhite(0, 0.4));
        setAutoresizingMask(AutoresizingFlexibleSize);
    }
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}
};

// An alert button: a glassy rounded key, darker for the cancel button.
class AlertButton : public Button {
public:
    explicit AlertButton(bool cancel) : cancel_(cancel) {
        setTitleFont(Font::boldSystemFont(18));
        setTitleShadowColor(Color::fromWhite(0, 0.5));
        setTitleShadowOffset({0, -1});
    }
    void setCancel(bool cancel) {
        cancel_ = cancel;
        setNeedsDisplay();
    }
    // A highlighted key takes the light gradient even when it is the cancel one; Button::drawRect
    // runs last so the title lands on top of the key.
    void drawRect(GraphicsContext& context, const Rect& rect) override {
        const Rect r = bounds().insetBy(1, 1);
        QPainter& p = context.painter();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), 7, 7);
        QLinearGradient g(0, r.minY(), 0, r.maxY());
        if (isHighlighted()) {
            g.setColorAt(0, QColor(255, 255, 255, 150));
            g.setColorAt(1, QColor(180, 190, 220, 120));
        } else if (cancel_) {
            g.setColorAt(0, QColor(120, 130, 160, 110));
            g.setColorAt(0.5, QColor(40, 50, 80, 120));
            g.setColorAt(1, QColor(20, 28, 55, 140));
        } else {
            g.setColorAt(0, QColor(190, 200, 225, 120));
            g.setColorAt(0.5, QColor(90, 105, 150, 100));
            g.setColorAt(1, QColor(60, 75, 120, 110));
        }
        p.fillPath(path, g);
        p.setPen(QPen(QColor(20, 25, 45, 200), 1));
        p.drawPath(path);
        p.restore();
        Button::drawRect(context, rect);
    }

private:
    bool cancel_;
};

// Wrapped height at the given width, rounded up; empty text gives 0, so a missing title or message
// takes no room and heightForLayout hides its label.
double textHeight(const std::string& text, const Font& font, double width) {
    if (text.empty()) {
        return 0;
    }
    return std::ceil(
        sizeWithFont(text, font, Size{width, kUnboundedTextExtent}, LineBreakMode::WordWrap, 0).height);
}

} // namespace

// Height starts at 0 and is set by layoutSubviews. A cancel title is stored first, so the cancel
// button is index 0; only titles are kept here, and didCreate makes the buttons.
AlertView::AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
                     const std::vector<std::string>& otherButtonTitles)
    : View(Rect(0, 0, kWidth, 0)), title_(std::move(title)), message_(std::move(message)) {
    setOpaque(false);
    setAutoresizingMask(AutoresizingFlexibleMargins);
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        buttonTitles_.push_back(*cancelButtonTitle);
    }
    buttonTitles_.insert(buttonTitles_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
}

void AlertView::didCreate() {
    auto makeLabel = [this](const std::string& text, const Font& font) {
        auto label = View::create<Label>();
        label->setText(text);
        label->setFont(font);
        label->setTextColor(Color::white());
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setShadowColor(Color::fromWhite(0, 0.5));
        addSubview(label);
        return label;
    };
    titleLabel_ = makeLabel(title_, Font::boldSystemFont(18));
    messageLabel_ = makeLabel(message_, Font::systemFont(16));
    // The titles are moved out and the list is emptied because addButtonWithTitle pushes each
    // title again and takes its index from the list's size; with cancel "No" and other "Yes" the
    // loop yields indices 0 and 1, and 0 matches cancelIndex_.
    std::vector<std::string> titles = std::move(buttonTitles_);
    buttonTitles_.clear();
    for (const auto& t : titles) {
        addButtonWithTitle(t);
    }
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(const std::string& title) {
    // The index is the count before the push, so it equals the position in both buttonTitles_ and
    // buttons_; only the button whose index equals cancelIndex_ gets the cancel look.
    const int index = int(buttonTitles_.size());
    buttonTitles_.push_back(title);
    auto button = View::create<AlertButton>(index == cancelIndex_);
    button->setTitle(title);
    // The alert owns the button, so the action holds the alert weakly to avoid a reference cycle;
    // a tap after the alert is freed does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(
        [weak, index](Control&) {
            if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) {
                self->buttonTapped(index);
            }
        },
        ControlEventTouchUpInside);
    buttons_.push_back(button);
    addSubview(button);
    setNeedsLayout();
    return index;
}

// Out-of-range indices give an empty string rather than failing.
std::string AlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttonTitles_[std::size_t(index)] : std::string();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const {
    return index >= 0 && index < int(buttons_.size()) ? buttons_[std::size_t(index)] : nullptr;
}

std::shared_ptr<AlertView> AlertView::visibleAlert() {
    return alertQueue().visible.lock();
}

// Calling show twice is harmless: an alert already on screen or already waiting is left alone.
void AlertView::show() {
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    auto& s = alertQueue();
    if (visible_ || std::find(s.waiting.begin(), s.waiting.end(), self) != s.waiting.end()) {
        return;
    }
    if (visibleAlert()) {
        s.waiting.push_back(self);
        return;
    }
    present();
}

// Without a window the alert is neither shown nor queued. Layout runs before centring so the
// bounds already have their final height, and the centre is rounded to whole coordinates.
void AlertView::present() {
    auto window = Window::keyOrLastWindow();
    if (!window) {
        return; // nowhere to show it
    }
    dimmer_ = View::create<AlertDimmingView>(window->bounds());
    window->addSubview(dimmer_);
    dimmer_->addSubview(shared_from_this());
    layoutIfNeeded();
    setCenter({std::round(window->bounds().midX()), std::round(window->bounds().midY())});
    visible_ = true;
    dismissing_ = false;
    alertQueue().visible = std::static_pointer_cast<AlertView>(shared_from_this());

    // The kit's pop: the box swells in from a little larger while the window dims.
    dimmer_->setAlpha(0);
    // Starts from a clear dimmer and a box 1.15 times too large, then animates both to their
    // resting state.
    setTransform(AffineTransform::scale(1.15, 1.15));
    auto dimmer = dimmer_;
    View::animate(kShowDuration, [&] {
        dimmer->setAlpha(1);
        setTransform(AffineTransform());
    });
}

// Taps while hidden or during the fade-out are ignored. keepAlive holds the alert in case the
// clicked handler drops the last other reference.
void AlertView::buttonTapped(int index) {
    if (!visible_ || dismissing_) {
        return;
    }
    auto keepAlive = shared_from_this();
    if (clicked_) {
        clicked_(*this, index);
    }
    dismissWithClickedButtonIndex(index, true);
}

// A queued alert is only taken out of the queue and told through the did-dismiss handler; it has
// no views to remove.
void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    auto& waiting = alertQueue().waiting;
    if (auto it = std::find(waiting.begin(), waiting.end(), self); it != waiting.end()) {
        waiting.erase(it);
        if (didDismiss_) {
            didDismiss_(*this, index);
        }
        return;
    }
    if (!visible_ || dismissing_) {
        return;
    }
    // Set before the fade, so further taps or calls during the animation return early.
    dismissing_ = true;
    if (!animated) {
        finishDismissal(index);
        return;
    }
    std::weak_ptr<View> weak = self;
    auto dimmer = dimmer_;
    View::animate(
        kDismissDuration, [&] { dimmer->setAlpha(0); },
        [weak, index](bool) {
            if (auto alert = std::static_pointer_cast<AlertView>(weak.lock())) {
                alert->finishDismissal(index);
            }
        });
}

// The visible_ check makes teardown happen once. keepAlive is needed because removeFromSuperview
// may drop the last strong reference.
void AlertView::finishDismissal(int index) {
    if (!visible_) {
        return;
    }
    auto keepAlive = shared_from_this();
    visible_ = false;
    dismissing_ = false;
    removeFromSuperview();
    if (dimmer_) {
        dimmer_->removeFromSuperview();
        dimmer_.reset();
    }
    auto& s = alertQueue();
    // The slot is cleared only if it still names this alert.
    if (s.visible.lock().get() == this) {
        s.visible.reset();
    }
    // The handler runs before the queue is served, so an alert shown from it finds no visible
    // alert, goes on screen at once, and the waiting ones stay queued behind it.
    if (didDismiss_) {
        didDismiss_(*this, index);
    }
    if (!visibleAlert() && !s.waiting.empty()) {
        auto next = s.waiting.front();
        s.waiting.pop_front();
        next->present();
    }
}

// With cancel 0 and two buttons the order is [0, 1], cancel on the left; with three it is [1, 2,
// 0]; without a cancel button it is the index order.
std::vector<int> AlertView::buttonOrder() const {
    // Stacked buttons put the cancel one last; side by side it goes left.
    std::vector<int> order;
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) {
            order.push_back(i);
        }
    }
    if (cancelIndex_ >= 0) {
        if (numberOfButtons() == 2) {
            order.insert(order.begin(), cancelIndex_);
        } else {
            order.push_back(cancelIndex_);
        }
    }
    return order;
}

// Sets every subview frame and returns the box height. Title 22 high and message 40: y = 18 + 22 +
// 8 + 40 + 16 = 104; two buttons are each (262 − 8) / 2 = 127 wide at x 11 and 146; height = 104 +
// 43 + 14 = 161.
double AlertView::heightForLayout() {
    const double textWidth = kWidth - 2 * kMargin;
    double y = kTop;
    double title = textHeight(title_, titleLabel_->font(), textWidth);
    titleLabel_->setFrame(Rect(kMargin, y, textWidth, title));
    y += title;
    double message = textHeight(message_, messageLabel_->font(), textWidth);
    if (message > 0) {
        y += title > 0 ? kLabelGap : 0;
        messageLabel_->setFrame(Rect(kMargin, y, textWidth, message));
        y += message;
    }
    messageLabel_->setHidden(message <= 0);
    titleLabel_->setHidden(title <= 0);
    y += 16;
    const auto order = buttonOrder();
    const double rowWidth = kWidth - 2 * kButtonMargin;
    if (order.size() == 2) {
        const double w = (rowWidth - kButtonGap) / 2;
        for (std::size_t i = 0; i < 2; ++i) {
            buttons_[std::size_t(order[i])]->setFrame(
                Rect(kButtonMargin + double(i) * (w + kButtonGap), y, w, kButtonHeight));
        }
        y += kButtonHeight;
    } else {
        // Stacked buttons span the full row width, with a gap only between rows, not after the
        // last.
        for (std::size_t i = 0; i < order.size(); ++i) {
            buttons_[std::size_t(order[i])]->setFrame(Rect(kButtonMargin, y, rowWidth, kButtonHeight));
            y += kButtonHeight + (i + 1 < order.size() ? kButtonGap : 0);
        }
    }
    return y + kBottom;
}

// The new height is applied through the bounds and the old centre is restored, so the box grows
// about its middle instead of downward.
void AlertView::layoutSubviews() {
    const double height = heightForLayout();
    if (bounds().height() != height) {
        Point c = center();
        setBounds(Rect(0, 0, kWidth, height));
        setCenter(c);
    }
}

void AlertView::drawRect(GraphicsContext& context, const Rect&) {
    // Inset by 1.5 so the 2-wide border stroke stays inside the bounds.
    const Rect r = bounds().insetBy(1.5, 1.5);
    QPainter& p = context.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), kRadius, kRadius);
    QLinearGradient fill(0, r.minY(), 0, r.maxY());
    fill.setColorAt(0, QColor(40, 60, 110, 235));
    fill.setColorAt(0.3, QColor(15, 30, 75, 230));
    fill.setColorAt(1, QColor(8, 18, 55, 235));
    p.fillPath(box, fill);
    // The kit's glassy sheen over the top.
    QPainterPath sheen;
    // The ellipse reaches from 60 above the top to 40 below it; intersecting it with the box
    // lights only the top band.
    sheen.addEllipse(QRectF(r.minX() - r.width() * 0.25, r.minY() - 60, r.width() * 1.5, 100));
    QLinearGradient gloss(0, r.minY(), 0, r.minY() + 40);
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 15));
    p.fillPath(box.intersected(sheen), gloss);
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.drawPath(box);
    p.restore();
}

} // namespace platform
