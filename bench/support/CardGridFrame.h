#pragma once
// The view layer's reference frame: a full 768 × 1024 window of 201 views (a
// grid of 40 rounded, bordered cards, each with two labels, a badge and a
// clipped strip; a few rotated, a few faded), rendered the host's way into
// one frame buffer kept from frame to frame. Other benchmarks measure their
// work against one such frame.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <memory>
#include <string>

namespace bench_support {

inline std::shared_ptr<platform::Window> makeCardGridWindow() {
    using namespace platform;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->setBackgroundColor(Color::fromRGBA(0.45, 0.32, 0.2));
    auto grid = View::create(Rect(0, 44, 768, 980));
    window->addSubview(grid);
    for (int i = 0; i < 40; ++i) {
        double x = 14 + (i % 4) * 188, y = 10 + (i / 4) * 96;
        auto card = View::create(Rect(x, y, 176, 88));
        card->setBackgroundColor(Color::fromWhite(0.96));
        card->setCornerRadius(8);
        card->setBorderWidth(1);
        card->setBorderColor(Color::fromWhite(0.7));
        if (i % 7 == 0) {
            card->setTransform(AffineTransform::rotation(0.05));
        }
        auto label = View::create<Label>(Rect(10, 8, 156, 22));
        label->setText("Notebook " + std::to_string(i + 1));
        label->setFont(Font("Helvetica-Bold", 16));
        auto date = View::create<Label>(Rect(10, 32, 156, 18));
        date->setText("Today, 9:05");
        date->setFont(Font("Helvetica", 13));
        date->setTextColor(Color::fromWhite(0.45));
        auto badge = View::create(Rect(146, 60, 20, 20));
        badge->setBackgroundColor(Color::fromRGBA(0.9, 0.2, 0.2));
        badge->setCornerRadius(10);
        auto strip = View::create(Rect(10, 60, 120, 20));
        strip->setClipsToBounds(true);
        strip->setBackgroundColor(Color::fromRGBA(0.2, 0.5, 0.9, 0.5));
        if (i % 5 == 0) {
            strip->setAlpha(0.6);
        }
        card->addSubview(label);
        card->addSubview(date);
        card->addSubview(badge);
        card->addSubview(strip);
        grid->addSubview(card);
    }
    return window;
}

// The grid window and its frame buffer at a scale.
class CardGridFrame {
public:
    explicit CardGridFrame(int scale)
        : window_(makeCardGridWindow()), scale_(scale),
          buffer_(768 * scale, 1024 * scale, QImage::Format_ARGB32_Premultiplied) {}

    void render() {
        platform::PaintDeviceContext frame(&buffer_, window_->bounds().size, 1.0, scale_);
        window_->renderFrame(frame);
    }
    const QImage& buffer() const { return buffer_; }

private:
    std::shared_ptr<platform::Window> window_;
    int scale_;
    QImage buffer_;
};

} // namespace bench_support
