/*
 * A scroll view of PaperItems laid side by side, one every 220 points after a 20-point margin.
 * setDataProvider stores the entries and fillData rebuilds every item from them. Scrolling and
 * layout both call showItemsInView to hide items far from view. A touch on an item comes back
 * through didTouchItem, which either selects the item and reports its index or, while selection is
 * off, starts the pack's download.
 */
#include "shell/PapersScrollView.h"

#include "model/DownloadManager.h"
#include "model/InAppObject.h"
#include "shell/PaperItem.h"

namespace scribora {

using namespace platform;

namespace {
constexpr int kScrollViewTag = 2;
constexpr double kMargin = 20;
constexpr double kStep = 220;
} // namespace

PapersScrollView::PapersScrollView(const Rect& frame) : View(frame) {}

void PapersScrollView::didCreate() {
    View::didCreate();
    setBackgroundColor(Color::clear());
    scrollView_ = View::create<ScrollView>(bounds());
    scrollView_->setTag(kScrollViewTag);
    scrollView_->setClipsToBounds(true);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBackgroundColor(Color::clear());
    // The strip is its own scroll delegate, so scrolling drives showItemsInView. This needs the
    // strip to be owned by a shared pointer by the time didCreate runs.
    scrollView_->setDelegate(std::static_pointer_cast<PapersScrollView>(shared_from_this()));
    addSubview(scrollView_);
}

void PapersScrollView::scrollViewDidScroll(ScrollView&) {
    showItemsInView();
}

void PapersScrollView::layoutSubviews() {
    View::layoutSubviews();
    showItemsInView();
}

void PapersScrollView::showItemsInView() {
    const Rect shown = scrollView_->bounds();
    // The visible part is widened by one step on each side. With bounds from 0 to 600, an item
    // stays shown if any part of it lies between −220 and 820.
    const double from = shown.minX() - kStep, to = shown.maxX() + kStep;
    for (const auto& item : items_) {
        const Rect frame = item->frame();
        item->setHidden(frame.maxX() < from || frame.minX() > to);
    }
}

void PapersScrollView::setDataProvider(std::vector<Entry> entries) {
    selectedItem_.reset();
    dataProvider_ = std::move(entries);
    fillData();
}

void PapersScrollView::fillData() {
    for (const auto& item : items_) {
        item->removeFromSuperview();
    }
    items_.clear();
    // The offset and size are reset before the rebuild, so a shorter list does not leave the view
    // scrolled past its end.
    scrollView_->setContentOffset(Point{0, 0});
    scrollView_->setContentSize(Size{0, 0});
    if (dataProvider_.empty()) {
        return;
    }
    const Size area = PaperItem::getActualSize();
    // Items are centred vertically on the thumbnail area and raised 10 points; each item is 30
    // taller than that area to hold its title.
    const double top = (bounds().height() - area.height) / 2 - 10;
    auto self = std::static_pointer_cast<PapersScrollView>(shared_from_this());
    for (std::size_t i = 0; i < dataProvider_.size(); ++i) {
        auto item =
            View::create<PaperItem>(Rect(kMargin + kStep * double(i), top, area.width, area.height + 30));
        item->setImage(dataProvider_[i].image);
        item->setTitle(dataProvider_[i].title);
        item->setDidTouchItem(TargetAction<PaperItem&>(self, &PapersScrollView::didTouchItem));
        scrollView_->addSubview(item);
        items_.push_back(item);
    }
    scrollView_->setContentSize(
        Size{kMargin + kStep * double(items_.size()), scrollView_->bounds().height()});
    showItemsInView();
}

void PapersScrollView::selectAllItems(bool selected) {
    for (const auto& item : items_) {
        item->setSelected(selected);
    }
}

void PapersScrollView::didTouchItem(PaperItem& item) {
    if (!canSelect_) {
        // The pack is held weakly. If it is gone, or is in any state other than NotInstalled, the
        // touch does nothing.
        auto pack = inAppObject_.lock();
        if (pack && pack->state() == InAppObject::NotInstalled) {
            DownloadManager::sharedDownloadManager()->downloadItem(pack);
        }
        return;
    }
    std::size_t position = 0;
    // The item is found by identity. A touch from an item no longer in items_, such as one dropped
    // by a rebuild, is ignored.
    while (position < items_.size() && items_[position].get() != &item) {
        ++position;
    }
    if (position == items_.size()) {
        return;
    }
    selectAllItems(false);
    item.setSelected(true);
    selectedItem_ = items_[position];
    // The selection is updated before the action runs, so the action already sees the new
    // selectedItem.
    itemSelected_(int(position));
}

void PapersScrollView::setIndex(int index) {
    if (!canSelect_ || index < 0 || std::size_t(index) >= items_.size()) {
        return;
    }
    // Going through didTouchItem keeps a programmatic choice identical to a touch, including the
    // report to the action.
    didTouchItem(*items_[std::size_t(index)]);
}

void PapersScrollView::scrollToCurrentItem() {
    auto item = selectedItem_.lock();
    if (!item) {
        return;
    }
    scrollView_->scrollRectToVisible(Rect(item->frame().origin.x + kMargin, 0,
                                          PaperItem::getActualSize().width,
                                          scrollView_->contentSize().height),
                                     true);
}

} // namespace scribora
