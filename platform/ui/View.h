#pragma once
// A retained view tree with the tablet platform's semantics, independent of
// any window system so that it runs headless and deterministically.
//
// A view owns its subviews (shared_ptr) and links weakly to its superview.
// Geometry: `center` in the superview's coordinates, `bounds` in the view's
// own, and an affine `transform` applied about the centre; `frame` is derived
// from the three. Setting an animatable property (frame, bounds, center,
// transform, alpha, background colour) inside View::animate takes effect at
// once and the renderer shows the interpolated presentation value.
//
// Touches not handled by a view go up the responder chain to its superview.
// Views are made with View::create<T>(...), which calls didCreate() once a
// shared pointer to the view exists (for weak self references).

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewTransition.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Event;
class GestureRecognizer;
class GraphicsContext;
class Window;

// Autoresizing mask bits, as the platform numbers them.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};
constexpr unsigned AutoresizingFlexibleMargins =
    AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin |
    AutoresizingFlexibleBottomMargin;
constexpr unsigned AutoresizingFlexibleSize = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// What the screen shows of a view at one moment.
struct PresentationValues {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha = 1;
    Color backgroundColor;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    template <typename T = View, typename... Args> static std::shared_ptr<T> create(Args&&... args) {
        auto view = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<View&>(*view).linkWhatTheConstructorAdded();
        static_cast<View&>(*view).didCreate();
        return view;
    }

    explicit View(const Rect& frame = Rect());
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Looks
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // The tree
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<Window> window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t atIndex);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& belowSubview);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& aboveSubview);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndex(std::size_t index, std::size_t withSubviewAtIndex);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;

    // Resizing and layout
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Drawing: drawRect draws the view's own content in its bounds'
    // coordinates, below its subviews.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    virtual void drawRect(GraphicsContext& context, const Rect& rect);
    // Renders this view and its subtree into the context at the context's
    // origin, with the model values (what the view will show once its
    // animations end), as the platform's layer rendering does.
    void renderInContext(GraphicsContext& context) const;

    // Touches
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    // The deepest visible, interactive descendant containing the point (in
    // this view's coordinates); hidden views, views with alpha below 0.01,
    // views with interaction off and views animating without
    // allowUserInteraction take no touches, nor does anything outside its
    // ancestors' bounds.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    // The controller whose view this is comes next, then the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<Responder> owningController() const { return owningController_.lock(); }
    void setOwningController(std::weak_ptr<Responder> controller) {
        owningController_ = std::move(controller);
    }

    // A view becomes its window's first responder only while in a window and
    // when the current one agrees to resign.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Makes the first responder resign when it is this view or inside it;
    // with force even when it refuses. True when none of them keeps it.
    bool endEditing(bool force);

    // Gesture recognisers (owned by the view)
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Coordinate conversion; a null view means the root's (window's) coordinates.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    // Maps this view's bounds coordinates to its superview's.
    AffineTransform transformToSuperview() const;

    // Animation
    static void animate(double duration, const std::function<void()>& animations,
                        AnimationCompletion completion = nullptr);
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations, AnimationCompletion completion = nullptr);
    static void performWithoutAnimation(const std::function<void()>& changes);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // The older begin/commit form; the platform's default duration is 0.2 s.
    static void beginAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationDidStop(AnimationCompletion handler);
    // Shows the changes to the view's subtree in the open block as a
    // transition of the whole view (a flip about its vertical axis).
    static void setAnimationTransition(AnimationTransition transition, const std::shared_ptr<View>& forView,
                                       bool cache = true);
    static void commitAnimations();

    PresentationValues modelValues() const;
    PresentationValues presentationValues(double now) const;
    // Presentation values at the main run loop's current time.
    PresentationValues presentation() const;
    bool hasAnimations() const;
    // Ends every animation of this view at once (completions get finished=false).
    void removeAllAnimations();

protected:
    // Runs once after create() made the shared pointer.
    virtual void didCreate() {}
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    // Told after the window's first responder became or stopped being this view.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    virtual void willRemoveSubview(View* subview) { (void)subview; }

    // Asks the window (if any) for a repaint.
    void invalidateDisplay() const;
    bool needsLayout() const { return needsLayout_; }

private:
    friend class AnimationGroup;
    struct Animations;

    void attachSubview(const std::shared_ptr<View>& view, std::size_t index);
    void detachFromSuperview(Window* newWindow);
    static void notifyWillMoveToWindow(View& view, Window* newWindow);
    static void notifyDidMoveToWindow(View& view);
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    AffineTransform transformToRoot() const;
    const View* root() const;
    bool isInteractionBlockedByAnimation(double now) const;
    void dropAnimationsOfGroup(const AnimationGroup* group);
    void interruptAllAnimations();
    void subtreeLeftWindow(Window& oldWindow);
    // A constructor cannot hand out links to itself yet: subviews and gesture
    // recognisers it added get their back links once the view is owned.
    void linkWhatTheConstructorAdded();
    Animations& animations();

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    Color backgroundColor_ = Color::clear();
    Color borderColor_ = Color::black();
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    unsigned autoresizingMask_ = AutoresizingNone;
    int tag_ = 0;
    bool hidden_ = false;
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = false;
    std::weak_ptr<View> superview_;
    std::weak_ptr<Responder> owningController_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::unique_ptr<Animations> animations_;
    // Where autoresizing last found the view (its frame in a superview of that
    // size) and what it left: while the view keeps what autoresizing left,
    // each resize starts again from that place.
    struct AutoresizePlace {
        Rect frame;
        Size superSize;
        unsigned mask = AutoresizingNone;
        Rect left;
        Size leftSuperSize;
    };
    std::optional<AutoresizePlace> autoresizePlace_;
};

} // namespace platform
