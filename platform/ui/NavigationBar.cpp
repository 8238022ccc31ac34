/*
 * Draws the navigation bar's background gradient and keeps one centred, bold, white, shadowed
 * title label inside it. The title getter and setter read and write that label, so both depend on
 * didCreate having run first.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Label.h"

#include <QLinearGradient>

namespace platform {

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    // Stretches with the container's width and stays pinned to the top, because only the bottom
    // margin is flexible.
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
}

void NavigationBar::didCreate() {
    titleLabel_ = View::create<Label>();
    titleLabel_->setFont(Font::boldSystemFont(20));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setShadowColor(Color::fromWhite(0, 0.5));
    titleLabel_->setShadowOffset({0, -1});
    addSubview(titleLabel_);
}

const std::string& NavigationBar::title() const {
    return titleLabel_->text();
}

void NavigationBar::setTitle(std::string title) {
    titleLabel_->setText(std::move(title));
}

void NavigationBar::layoutSubviews() {
    // The label spans the bar's full height but is inset 80 points on each side. For example, a
    // 768-wide bar gives a label 608 wide starting at x 80.
    titleLabel_->setFrame(bounds().insetBy(80, 0));
}

void NavigationBar::drawRect(GraphicsContext& context, const Rect&) {
    const Rect& b = bounds();
    QLinearGradient g(0, 0, 0, b.height());
    g.setColorAt(0, QColor(176, 188, 205));
    g.setColorAt(1, QColor(109, 132, 162));
    context.painter().fillRect(QRectF(0, 0, b.width(), b.height()), g);
    // A one-point dark line is drawn along the bottom edge, over the gradient's last row.
    context.fillRect(Rect(0, b.height() - 1, b.width(), 1), Color::fromRGBA(0.18, 0.24, 0.32));
}

} // namespace platform
