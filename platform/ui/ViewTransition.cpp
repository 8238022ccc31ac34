#include "platform/ui/ViewTransition.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

struct Running {
    std::weak_ptr<View> view;
    std::shared_ptr<ViewTransition> transition;
};

std::vector<Running>& running() {
    static std::vector<Running> list;
    return list;
}

} // namespace

ViewTransition::ViewTransition(AnimationTransition kind, std::shared_ptr<AnimationGroup> group,
                               const Image& before)
    : kind_(kind), group_(std::move(group)) {
    // Cut once into upright strips of the drawing format: each frame then
    // scales whole small images, Qt's fastest path.
    const QImage& pixels = before.qimage();
    for (int x = 0; x < pixels.width(); x += kStripPixels) {
        strips_.push_back(pixels.copy(x, 0, std::min(kStripPixels, pixels.width() - x), pixels.height()));
    }
    pixelWidth_ = pixels.width();
}

void ViewTransition::begin(AnimationTransition kind, const std::shared_ptr<View>& view) {
    if (!view || kind == AnimationTransition::None || !ViewAnimator::isInBlock()) {
        return;
    }
    auto group = ViewAnimator::groupForChange();
    if (!group) {
        return;
    }
    const double now = RunLoop::main().now();
    // The old look is what the screen shows now, a running transition included.
    BitmapContext snapshot(view->bounds().size, Screen::mainScreen().scale(), Opacity::Transparent);
    ViewRenderer::render(*view, snapshot, ViewRenderer::Values::Presentation, now);
    auto transition = std::make_shared<ViewTransition>(kind, group, snapshot.takeImage());
    auto& list = running();
    std::erase_if(list, [&](const Running& r) {
        auto v = r.view.lock();
        return !v || v == view || r.transition->group_->isDone();
    });
    list.push_back({view, transition});
    // Keeps the group (and the window's repainting) running to its end.
    group->added(view);
    view->setNeedsDisplay();
}

std::shared_ptr<ViewTransition> ViewTransition::activeFor(const View& view, double now) {
    auto& list = running();
    if (list.empty()) {
        return nullptr;
    }
    for (const auto& r : list) {
        if (r.view.lock().get() == &view && !r.transition->group_->isDone() &&
            now < r.transition->group_->endTime()) {
            return r.transition;
        }
    }
    return nullptr;
}

double ViewTransition::angle(double now) const {
    return 180 * group_->progress(now);
}

void ViewTransition::paint(GraphicsContext& context, const Rect& bounds, double now,
                           const std::function<void()>& paintLive) const {
    const double a = angle(now);
    const bool second = a >= 90;
    // From the left: the left edge comes forward; from the right: the right.
    const double sign = kind_ == AnimationTransition::FlipFromLeft ? -1 : 1;
    const double turn = sign * (second ? a - 180 : a);
    QTransform flip;
    flip.translate(bounds.midX(), bounds.midY());
    flip.rotate(turn, Qt::YAxis); // seen from 1024 points in front
    flip.translate(-bounds.midX(), -bounds.midY());
    QPainter& painter = context.painter();
    painter.save();
    if (second) {
        painter.setWorldTransform(flip, true);
        paintLive();
    } else {
        paintSnapshot(painter, flip, bounds);
    }
    painter.restore();
}

void ViewTransition::paintSnapshot(QPainter& painter, const QTransform& flip, const Rect& bounds) const {
    // Qt samples an image under a perspective transform pixel by pixel, too
    // slowly for a full screen at scale 2. A turn about the vertical axis
    // keeps vertical lines vertical, so narrow upright strips, each scaled
    // into place, draw the same picture to within a pixel.
    if (strips_.empty() || bounds.width() <= 0) {
        return;
    }
    // Smooth scaling resamples the whole strip every time; at this speed the
    // nearest pixel looks the same.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Each strip reaches a device pixel into the next, so rounding leaves no seams.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double overlap = 1 / std::max(1e-6, std::abs(painter.deviceTransform().m11()));
    const double pointsPerPixel = bounds.width() / pixelWidth_;
    int px = 0;
    for (const QImage& strip : strips_) {
        const double x0 = bounds.origin.x + px * pointsPerPixel, x1 = x0 + strip.width() * pointsPerPixel;
        px += strip.width();
        const QPointF topLeft = flip.map(QPointF(x0, bounds.minY())),
                      topRight = flip.map(QPointF(x1, bounds.minY()));
        const QPointF bottomLeft = flip.map(QPointF(x0, bounds.maxY()));
        const QPointF bottomRight = flip.map(QPointF(x1, bounds.maxY()));
        const double left = std::min(topLeft.x(), topRight.x()), right = std::max(topLeft.x(), topRight.x());
        const double top = (topLeft.y() + topRight.y()) / 2, bottom = (bottomLeft.y() + bottomRight.y()) / 2;
        const double reach = &strip == &strips_.back() ? 0 : overlap;
        painter.drawImage(QRectF(left, top, right - left + reach, bottom - top), strip);
    }
}

} // namespace platform
