#pragma once
// The tutorial's row of page dots: 7-point dots 14 points apart, centred in
// the control, the current page's dot in one colour and the others in
// another. A tap on a dot changes the page only when there is a delegate to
// tell; without one the dots just show the page.

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>

namespace scribora {

class PageControl;

class PageControlDelegate {
public:
    virtual ~PageControlDelegate() = default;
    virtual void pageControlPageDidChange(PageControl& pageControl) = 0;
};

class PageControl : public platform::View {
public:
    explicit PageControl(const platform::Rect& frame = platform::Rect());

    int currentPage() const { return currentPage_; }
    // Kept within 0 … count - 1.
    void setCurrentPage(int page);
    int numberOfPages() const { return numberOfPages_; }
    // At least 0; the current page is brought within the pages.
    void setNumberOfPages(int count);
    const platform::Color& dotColorCurrentPage() const { return dotColorCurrentPage_; }
    void setDotColorCurrentPage(const platform::Color& color);
    const platform::Color& dotColorOtherPage() const { return dotColorOtherPage_; }
    void setDotColorOtherPage(const platform::Color& color);
    std::shared_ptr<PageControlDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<PageControlDelegate>& delegate) { delegate_ = delegate; }

    // Where the dot of a page lies in the bounds.
    platform::Rect dotRect(int page) const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;

    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 14; // left edge to left edge

private:
    int currentPage_ = 0;
    int numberOfPages_ = 0;
    platform::Color dotColorCurrentPage_ = platform::Color::black();
    platform::Color dotColorOtherPage_ = platform::Color::fromWhite(2.0 / 3); // light grey
    std::weak_ptr<PageControlDelegate> delegate_;
};

} // namespace scribora
