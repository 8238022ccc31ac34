#pragma once
// A whole-view transition inside an animation block, as the kit's
// setAnimationTransition:forView:cache: gives it: the view is snapshotted as
// it is shown when the transition is set, the block then changes its subtree
// at once, and the screen shows the view turning about its vertical axis
// (with perspective) over the block's duration: the old look until the
// midpoint, where the view is edge-on, and the new look from there on. The
// transition joins the block's animation group, so it runs on the main
// loop's clock and the block's stop handler runs when it ends.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTransform;

namespace platform {

class AnimationGroup;
class GraphicsContext;
class View;

// The kit's numbers: 1 flips from the left, 2 from the right.
enum class AnimationTransition { None = 0, FlipFromLeft = 1, FlipFromRight = 2 };

class ViewTransition {
public:
    ViewTransition(AnimationTransition kind, std::shared_ptr<AnimationGroup> group, const Image& before);

    // In an open animation block: snapshots the view as it is shown now.
    // Without a block, with animations off or for None nothing happens.
    static void begin(AnimationTransition kind, const std::shared_ptr<View>& view);
    // The transition the view shows at `now`, if one runs.
    static std::shared_ptr<ViewTransition> activeFor(const View& view, double now);

    // The view's turn at `now`, in degrees: 0 to 180 over the animation.
    double angle(double now) const;
    // Whether the new look shows (past the midpoint).
    bool showsNewContent(double now) const { return angle(now) >= 90; }
    // Paints the turning view in its bounds' coordinates: the snapshot before
    // the midpoint, after it what paintLive draws.
    void paint(GraphicsContext& context, const Rect& bounds, double now,
               const std::function<void()>& paintLive) const;

private:
    void paintSnapshot(QPainter& painter, const QTransform& flip, const Rect& bounds) const;

    static constexpr int kStripPixels = 4;

    AnimationTransition kind_;
    std::shared_ptr<AnimationGroup> group_;
    std::vector<QImage> strips_; // the old look, cut into upright strips
    int pixelWidth_ = 0;
};

} // namespace platform
