#pragma once
// A scroll view with the tablet kit's behaviour: the content offset is the
// bounds' origin, so subviews placed in content coordinates move with it. A
// drag follows the finger (rubber-banding past the edges when `bounces`),
// and on release the content decelerates (velocity falling by 0.998 per
// millisecond), springs back from past an edge, or with `pagingEnabled`
// settles on a multiple of the bounds' size. Touches are taken from the
// content the kit's way: with `delaysContentTouches` a touch-down reaches the
// content only after 150 ms without movement (at once when the finger lifts
// sooner), and once a drag starts the content's touches are cancelled when
// `canCancelContentTouches` and touchesShouldCancelInContentView agree.
// Every motion steps on the main run loop's clock, so tests move time by hand.
// Scroll indicators show while the content moves and fade out after.

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {

class GestureRecognizer;
class PanGestureRecognizer;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = Rect());
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: moves there over 0.3 s, telling didScroll on every step and
    // scrollViewDidEndScrollingAnimation at the end. Dragging, deceleration
    // and paging never go through this or the virtual inset accessors, so a
    // subclass may give them a meaning of its own.
    virtual void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    virtual EdgeInsets contentInset() const { return contentInset_; }
    virtual void setContentInset(const EdgeInsets& inset);
    // Scrolls just enough to show the rectangle (content coordinates).
    virtual void scrollRectToVisible(const Rect& rect, bool animated);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool value) { alwaysBounceVertical_ = value; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool value) { alwaysBounceHorizontal_ = value; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    // Shows the indicators briefly, as after a scroll.
    void flashScrollIndicators();

    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays);
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool value) { canCancelContentTouches_ = value; }
    // Whether a drag may take a touch the content already has; the kit's
    // answer: yes, except from a control.
    virtual bool touchesShouldCancelInContentView(View& view);

    // A finger is down on the content (the drag may not have begun yet).
    virtual bool isTracking() const;
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }

    void setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    // The pan that drags the content.
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    // The offsets the content may rest at: from minus the top/left inset to
    // the content's end plus the bottom/right inset less the bounds.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    // The kit's timing.
    static constexpr double kContentTouchDelay = 0.15;
    static constexpr double kDecelerationRate = 0.998; // per millisecond
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kFrameInterval = 1.0 / 60;

protected:
    void didCreate() override;
    void layoutSubviews() override;
    // Told after every change of the offset, before the delegate.
    virtual void didScroll() {}

private:
    class Helper;
    class ContentTouchDelay;
    enum class Motion { None, Decelerating, Animating };
    struct Axis;

    void handlePan(PanGestureRecognizer& pan);
    bool panShouldBegin();
    void beginDrag();
    // Moves the content by the drag's translation from where it began.
    void dragTo(Point translation);
    void endDrag(Point velocity);
    void startMotion(Motion motion);
    void stopMotion();
    void tick();
    void finishMotion();
    void animateTo(Point target, bool asDeceleration);
    bool canScrollX() const;
    bool canScrollY() const;
    Point clampOffset(Point offset) const;
    Point pageTarget(Point offset, Point velocity) const;
    Point rubberBanded(Point raw) const;
    void applyOffset(Point offset);
    void showIndicators();
    void hideIndicatorsLater();
    void updateIndicators();

    Size contentSize_;
    EdgeInsets contentInset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<Helper> helper_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<ContentTouchDelay> delay_;
    std::weak_ptr<View> touchedView_;
    std::shared_ptr<View> verticalIndicator_;
    std::shared_ptr<View> horizontalIndicator_;
    std::unique_ptr<Axis> x_;
    std::unique_ptr<Axis> y_;
    Point dragStartOffset_;
    Point lastDragSample_;
    double lastDragTime_ = 0;
    Point dragVelocity_;
    Point animationFrom_;
    Point animationTo_;
    double animationStart_ = 0;
    double lastTick_ = 0;
    RunLoop::TimerId timer_ = RunLoop::kNoTimer;
    RunLoop::TimerId hideTimer_ = RunLoop::kNoTimer;
    Motion motion_ = Motion::None;
    bool animationIsDeceleration_ = false;
    bool dragging_ = false;
    bool decelerationStoppedByTouch_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
};

} // namespace platform
