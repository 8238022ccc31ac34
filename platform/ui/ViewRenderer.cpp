/*
 * Paints a view tree depth first. render records the thread's current value set, applies the
 * root's origin offset and alpha, and hands the root to a Walker that carries the context, the
 * value set and the time. For each child, paintChild skips hidden or fully transparent views, maps
 * the child into its superview with toSuperview, fades it, and calls paintTurning, which lets a
 * running ViewTransition draw the view during Presentation renders. paint draws the background,
 * the view's own drawRect, the subviews inside an optional clip, and the border last.
 */
#include "platform/ui/ViewRenderer.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewTransition.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Empty outside render; render's Restore guard puts back the outer value, so a render nested
// inside another leaves the outer one's value in place.
thread_local std::optional<ViewRenderer::Values> renderingValues;

// Moves the bounds' center to the origin, applies the transform about that center, then moves to
// the view's center. Example: bounds (0,0,100,40) with center (60,30) and identity transform sends
// point (0,0) to (-50,-20), then to (10,10).
AffineTransform toSuperview(const PresentationValues& v) {
    AffineTransform m = AffineTransform::translation(-v.bounds.origin.x - v.bounds.size.width / 2,
                                                     -v.bounds.origin.y - v.bounds.size.height / 2);
    if (!v.transform.isIdentity()) {
        m = m.concat(v.transform);
    }
    return m.concat(AffineTransform::translation(v.center.x, v.center.y));
}

class Walker {
public:
    Walker(GraphicsContext& context, ViewRenderer::Values values, double now)
        : context_(context), values_(values), now_(now) {}

    void paint(const View& view, const PresentationValues& v) {
        const Rect& bounds = v.bounds;
        const double radius = view.cornerRadius();
        // A fully transparent background is not drawn at all.
        if (v.backgroundColor.alpha > 0) {
            if (radius > 0) {
                context_.fillRoundedRect(bounds, radius, v.backgroundColor);
            } else {
                fillRect(bounds, v.backgroundColor);
            }
        }
        // Clipping covers the view's own content (an image filling past its
        // bounds) as well as its subviews.
        const bool clip = view.clipsToBounds();
        // The save pairs with the restore after the subviews, so the clip never reaches the border
        // or the view's siblings.
        if (clip) {
            context_.save();
            if (radius > 0) {
                context_.clipToRoundedRect(bounds, radius);
            } else {
                context_.clipTo(bounds);
            }
        }
        const_cast<View&>(view).drawRect(context_, bounds);
        for (const auto& sub : view.subviews()) {
            paintChild(*sub);
        }
        if (clip) {
            context_.restore();
        }

        if (view.borderWidth() > 0 && view.borderColor().alpha > 0) {
            // The border lies inside the bounds, above the subviews.
            const double w = view.borderWidth();
            // The stroke is centred on its path, so insetting by half the width keeps it inside
            // the bounds; the radius shrinks by the same half, clamped at 0. Example: width 4,
            // radius 10 gives an inset of 2 and a radius of 8.
            Rect inner = bounds.insetBy(w / 2, w / 2);
            if (radius > 0) {
                context_.strokeRoundedRect(inner, std::max(0.0, radius - w / 2), view.borderColor(), w);
            } else {
                context_.strokeRect(inner, view.borderColor(), w);
            }
        }
    }

    // A hidden or fully transparent view is skipped with its whole subtree; save and restore keep
    // its transform and alpha from reaching its siblings.
    void paintChild(const View& view) {
        if (view.isHidden()) {
            return;
        }
        PresentationValues v = valuesOf(view);
        if (v.alpha <= 0) {
            return;
        }
        context_.save();
        context_.concat(toSuperview(v));
        if (v.alpha < 1) {
            context_.setAlpha(v.alpha);
        }
        paintTurning(view, v);
        context_.restore();
    }

    // A view in a transition is drawn turning; only the screen shows it.
    void paintTurning(const View& view, const PresentationValues& v) {
        // Model renders ignore transitions and draw the view's current look.
        if (values_ == ViewRenderer::Values::Presentation) {
            if (auto transition = ViewTransition::activeFor(view, now_)) {
                transition->paint(context_, v.bounds, now_, [&] { paint(view, v); });
                return;
            }
        }
        paint(view, v);
    }

    // A rectangle that lands on whole device pixels needs no antialiasing,
    // and without it the raster engine fills it directly.
    void fillRect(const Rect& r, const Color& color) {
        QPainter& p = context_.painter();
        const QTransform t = p.deviceTransform();
        // Only translation and scale transforms are checked, with a 1e-6 tolerance. Example: scale
        // 2 with rect x 0.5 and width 10 maps to device left 1 and right 21, both whole. The
        // antialiasing hint is put back afterwards.
        if (t.type() <= QTransform::TxScale) {
            const QRectF d = t.mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
            auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
            if (whole(d.left()) && whole(d.top()) && whole(d.right()) && whole(d.bottom())) {
                const bool aa = p.testRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::Antialiasing, false);
                context_.fillRect(r, color);
                p.setRenderHint(QPainter::Antialiasing, aa);
                return;
            }
        }
        context_.fillRect(r, color);
    }

    PresentationValues valuesOf(const View& view) const {
        return values_ == ViewRenderer::Values::Model ? view.modelValues() : view.presentationValues(now_);
    }

private:
    GraphicsContext& context_;
    ViewRenderer::Values values_;
    double now_;
};

} // namespace

std::optional<ViewRenderer::Values> ViewRenderer::currentValues() {
    return renderingValues;
}

void ViewRenderer::render(const View& root, GraphicsContext& context, Values values, double now) {
    if (root.isHidden()) {
        return;
    }
    Walker walker(context, values, now);
    // Restored afterwards: a view may render another tree while drawing.
    const auto outerValues = renderingValues;
    renderingValues = values;
    struct Restore {
        std::optional<Values> values;
        ~Restore() { renderingValues = values; }
    } restore{outerValues};
    PresentationValues v = walker.valuesOf(root);
    if (v.alpha <= 0) {
        return;
    }
    context.save();
    // Unlike a child, the root's center and transform are not applied; only its bounds origin is
    // moved to the context origin.
    context.translate(-v.bounds.origin.x, -v.bounds.origin.y);
    if (v.alpha < 1) {
        context.setAlpha(v.alpha);
    }
    walker.paintTurning(root, v);
    context.restore();
}

} // namespace platform
