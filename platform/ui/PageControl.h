#pragma once
// The kit's page control: a row of dots, one per page, the current one
// brighter. A tap on either side of the current page's dot steps one page
// back or on and sends value-changed; nothing changes past the first or the
// last page. With hidesForSinglePage a single page shows no dot.

#include "platform/ui/Control.h"

namespace platform {

class PageControl : public Control {
public:
    explicit PageControl(const Rect& frame = Rect());

    int numberOfPages() const { return numberOfPages_; }
    // At least 0; the current page is kept within the pages.
    void setNumberOfPages(int count);
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    const Color& pageIndicatorColor() const { return otherColor_; }
    void setPageIndicatorColor(const Color& color);
    const Color& currentPageIndicatorColor() const { return currentColor_; }
    void setCurrentPageIndicatorColor(const Color& color);

    // The size a row of dots for that many pages needs.
    static Size sizeForNumberOfPages(int count);
    // Where the dot of a page is drawn, in the bounds.
    Rect dotRect(int page) const;

    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 16; // centre to centre
    static constexpr double kHeight = 36;

protected:
    // For a row of dots set `dotSpacing` apart (centre to centre).
    PageControl(const Rect& frame, double dotSpacing);

private:
    static double rowWidth(int count, double dotSpacing);

    double dotSpacing_ = kDotSpacing;
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    Color currentColor_ = Color::white();
    Color otherColor_ = Color::fromWhite(1, 0.3);
};

} // namespace platform
