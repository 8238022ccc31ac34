#pragma once
// The popover controller: a content view of a given size shown in a dark
// rounded frame whose arrow points at a rectangle of a view. As the tablet's
// kit does it: the arrow goes on the side the caller permits (with several,
// the first side with room for the whole popover, in the order up, down,
// left, right, else the roomiest one, the content shortened to fit), the
// popover is kept on screen, and a transparent backdrop over the rest of the
// window takes every touch outside it: a tap there dismisses the popover and
// tells the did-dismiss handler, which a dismissal in code never calls. One
// popover is visible at a time: presenting another dismisses the former one
// as code would. Popovers appear and disappear at once (the animated flags
// are accepted for the kit's calls).

#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform {

// The kit's numbering: Up is an arrow on the popover's top edge pointing up
// at the rectangle, so the popover lies below it.
enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1u << 0,
    PopoverArrowDirectionDown = 1u << 1,
    PopoverArrowDirectionLeft = 1u << 2,
    PopoverArrowDirectionRight = 1u << 3,
    PopoverArrowDirectionAny = 0xf,
    PopoverArrowDirectionUnknown = ~0u,
};

class Popover : public std::enable_shared_from_this<Popover> {
public:
    using DismissHandler = std::function<void(Popover& popover)>;

    // The content size starts as the content view's size.
    static std::shared_ptr<Popover> create(std::shared_ptr<View> contentView) {
        return std::shared_ptr<Popover>(new Popover(std::move(contentView)));
    }
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    const std::shared_ptr<View>& contentView() const { return content_; }
    Size popoverContentSize() const { return contentSize_; }
    // Resizes the content; a visible popover is placed again at its anchor.
    void setPopoverContentSize(Size size, bool animated = false);

    // `rect` is in `view`'s coordinates; `view` must be in a window (or a
    // tree whose root then hosts the popover). Nothing happens without a view.
    void presentFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                         unsigned permittedArrowDirections, bool animated);
    // Dismissal in code: no did-dismiss call.
    void dismiss(bool animated);
    bool isPopoverVisible() const { return visible_; }
    // The side the arrow is on while visible, else Unknown.
    PopoverArrowDirection arrowDirection() const { return arrow_; }

    // Called once after the user dismissed the popover by a tap outside it.
    void setDidDismissHandler(DismissHandler handler) { didDismiss_ = std::move(handler); }

    // The frame with its arrow, in the window's coordinates (null when hidden).
    Rect popoverFrame() const;
    // The visible popover, if any.
    static std::shared_ptr<Popover> visiblePopover();

    static constexpr double kBorder = 8;       // frame around the content
    static constexpr double kArrowHeight = 18; // how far the arrow stands out
    static constexpr double kArrowBase = 36;
    static constexpr double kCornerRadius = 10;
    // Kept this far inside the window; the top keeps the status bar clear.
    static constexpr EdgeInsets kScreenInsets{30, 10, 10, 10};

    // The placement of a popover of `contentSize` for an anchor rectangle in
    // an area of the screen: its frame (arrow included), the arrow's side and
    // the arrow tip's offset along that side.
    struct Placement {
        Rect frame;
        PopoverArrowDirection arrow = PopoverArrowDirectionUnknown;
        double arrowOffset = 0;
        Size contentSize;
    };
    static Placement place(Size contentSize, const Rect& anchor, const Rect& screen, unsigned permitted);

private:
    explicit Popover(std::shared_ptr<View> contentView);
    void layout();
    void dismissByUser();
    void tearDown();
    friend class PopoverBackdrop;

    std::shared_ptr<View> content_;
    std::shared_ptr<View> frameView_;
    std::weak_ptr<View> backdrop_;
    std::weak_ptr<View> anchorView_;
    Rect anchorRect_;
    unsigned permitted_ = PopoverArrowDirectionAny;
    Size contentSize_;
    PopoverArrowDirection arrow_ = PopoverArrowDirectionUnknown;
    DismissHandler didDismiss_;
    bool visible_ = false;
};

} // namespace platform
