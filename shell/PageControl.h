#pragma once
// The tutorial's row of page dots: the kit's dots, 14 points apart, the
// current page's black and the others light grey. A tap on a dot changes the
// page only when there is a delegate to tell; without one the dots just show
// the page.

#include "platform/ui/PageControl.h"

#include <memory>

namespace scribora {

class PageControl;

class PageControlDelegate {
public:
    virtual ~PageControlDelegate() = default;
    virtual void pageControlPageDidChange(PageControl& pageControl) = 0;
};

class PageControl : public platform::PageControl {
public:
    explicit PageControl(const platform::Rect& frame = platform::Rect());

    const platform::Color& dotColorCurrentPage() const { return currentPageIndicatorColor(); }
    void setDotColorCurrentPage(const platform::Color& color) { setCurrentPageIndicatorColor(color); }
    const platform::Color& dotColorOtherPage() const { return pageIndicatorColor(); }
    void setDotColorOtherPage(const platform::Color& color) { setPageIndicatorColor(color); }
    std::shared_ptr<PageControlDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<PageControlDelegate>& delegate) { delegate_ = delegate; }

    // A tap picks the dot under it as it begins; the rest of a touch goes on
    // up the responder chain as a plain view's does, not to the kit's stepping.
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

    static constexpr double kDotSpacing = 14; // left edge to left edge

private:
    std::weak_ptr<PageControlDelegate> delegate_;
};

} // namespace scribora
