/*
 * Shows the category titles as equal labels in a horizontal scroll view, three slots per view
 * width, with a blank label at each end so the first and last category can sit in the middle slot.
 * The scroll delegate callbacks snap each drag to a slot, and once the offset rests on a slot its
 * index goes to the itemSelected_ target. Label k sits at k slot widths, so the offset that
 * centres category i is i slot widths; offsets and indices convert that way throughout.
 */
#include "shell/HorizontalScrollView.h"

#include "model/FilesUtils.h"
#include "shell/CategoryLabel.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using namespace platform;

namespace {
constexpr int kScrollViewTag = 2;
} // namespace

HorizontalScrollView::HorizontalScrollView(const Rect& frame) : View(frame) {}

void HorizontalScrollView::didCreate() {
    View::didCreate();
    setBackgroundColor(Color::clear());
    scrollView_ = View::create<ScrollView>(bounds());
    scrollView_->setTag(kScrollViewTag);
    scrollView_->setClipsToBounds(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBackgroundColor(Color::clear());
    addSubview(scrollView_);
    scrollView_->setDelegate(std::static_pointer_cast<HorizontalScrollView>(shared_from_this()));
    setDataProvider(FilesUtils::getCategories());
}

double HorizontalScrollView::slotWidth() const {
    return bounds().width() / 3;
}

void HorizontalScrollView::setDataProvider(std::vector<std::string> titles) {
    dataProvider_ = std::move(titles);
    fillData();
}

void HorizontalScrollView::fillData() {
    // The old labels are removed first, so setDataProvider can be called again.
    for (const auto& label : items_) {
        label->removeFromSuperview();
    }
    items_.clear();
    const double s = slotWidth();
    const std::size_t n = dataProvider_.size();
    auto self = std::static_pointer_cast<HorizontalScrollView>(shared_from_this());
    // n categories give n + 2 labels; the two blank end labels take no touches.
    for (std::size_t k = 0; k < n + 2; ++k) {
        auto label = View::create<CategoryLabel>(
            Rect(std::trunc(s * double(k)), 0, std::trunc(s), std::trunc(bounds().height())));
        if (k == 0 || k == n + 1) {
            label->setUserInteractionEnabled(false);
        } else {
            label->setText(dataProvider_[k - 1]);
            label->setDidTouchItem(TargetAction<CategoryLabel&>(self, &HorizontalScrollView::didTouchLabel));
        }
        scrollView_->addSubview(label);
        items_.push_back(label);
    }
    scrollView_->setContentSize(Size{s * double(n + 2), scrollView_->bounds().height()});
}

void HorizontalScrollView::showInstallStates() {
    // Starts at 1 and stops at the last category, so the blank end labels are skipped.
    for (std::size_t k = 1; k < items_.size() && k <= dataProvider_.size(); ++k) {
        items_[k]->showInstallState();
    }
}

double HorizontalScrollView::nearestSlotOffset(double x) const {
    const double s = slotWidth();
    if (s <= 0 || dataProvider_.empty()) {
        return 0;
    }
    // Rounds to the nearest slot and clamps it to the categories. With slot width 100 and 5
    // categories: x 260 gives floor(3.1) = 3 and offset 300; x 480 gives slot 5, clamped to 4,
    // offset 400; x -40 gives 0.
    const double slot = std::floor((x + s / 2) / s);
    // The middle slot always holds a real category, also after a pull past an end.
    return s * std::clamp(slot, 0.0, double(dataProvider_.size() - 1));
}

void HorizontalScrollView::reportSlotAt(double x) {
    const double s = slotWidth();
    if (s <= 0 || dataProvider_.empty()) {
        return;
    }
    itemSelected_(int(std::lround(nearestSlotOffset(x) / s)));
}

void HorizontalScrollView::snap() {
    const double x = scrollView_->contentOffset().x;
    const double target = nearestSlotOffset(x);
    // An offset already on a slot starts no scrolling animation, so it is reported here; otherwise
    // scrollViewDidEndScrollingAnimation reports it when the animated move ends.
    if (x == target) {
        reportSlotAt(target);
    } else {
        scrollView_->setContentOffset(Point{target, 0}, true);
    }
}

void HorizontalScrollView::scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {
    // A drag that will decelerate is snapped in scrollViewDidEndDecelerating instead.
    if (!willDecelerate) {
        snap();
    }
}

void HorizontalScrollView::scrollViewDidEndDecelerating(ScrollView&) {
    snap();
}

void HorizontalScrollView::scrollViewDidEndScrollingAnimation(ScrollView&) {
    reportSlotAt(scrollView_->contentOffset().x);
}

void HorizontalScrollView::didTouchLabel(CategoryLabel& label) {
    const Point wanted{label.frame().origin.x - slotWidth(), 0};
    if (scrollView_->contentOffset() == wanted) {
        // A touch on the middle label changes nothing and reports nothing.
        return; // the label already in the middle
    }
    scrollView_->setContentOffset(wanted, true);
}

void HorizontalScrollView::setIndex(int index) {
    if (index < 0 || std::size_t(index) >= dataProvider_.size()) {
        return;
    }
    // Label index + 1 holds category index because of the blank label at the front.
    const Point wanted{items_[std::size_t(index) + 1]->frame().origin.x - slotWidth(), 0};
    if (scrollView_->contentOffset() == wanted) {
        itemSelected_(index);
        return;
    }
    scrollView_->setContentOffset(wanted, true);
}

} // namespace scribora
