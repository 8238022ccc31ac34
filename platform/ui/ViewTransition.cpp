#include "platform/ui/ViewTransition.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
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

ViewTransition::ViewTransition(AnimationTransition kind, std::shared_ptr<AnimationGroup> group, Image before)
    : kind_(kind), group_(std::move(group)), before_(std::move(before)) {}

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
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setWorldTransform(flip, true);
    if (second) {
        paintLive();
    } else {
        painter.drawImage(QRectF(bounds.origin.x, bounds.origin.y, bounds.width(), bounds.height()),
                          before_.qimage());
    }
    painter.restore();
}

} // namespace platform
