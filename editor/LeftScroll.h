#pragma once
// The side scroller: a narrow strip at the notebook view's right edge that,
// dragged, moves the page view vertically (a finger going down moves the
// page up) and lets the page settle after each move. The notebook view lets
// it take touches only in landscape, where the page is taller than the screen.

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
}

namespace scribora {

class PageView;

class LeftScroll : public platform::View {
public:
    explicit LeftScroll(const platform::Rect& frame);

    // The page view to move; not retained.
    void setPageView(const std::shared_ptr<PageView>& pageView) { pageView_ = pageView; }
    std::shared_ptr<PageView> pageView() const { return pageView_.lock(); }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    std::weak_ptr<PageView> pageView_;
    std::shared_ptr<platform::ImageView> imageView_;
    platform::Point firstTouchPoint_;
    platform::Rect beginFrame_;
};

} // namespace scribora
