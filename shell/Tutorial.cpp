/*
 * Shows the welcome guide as a paging scroll view of nine picture-and-text pages on a resizable
 * card background, with page dots and a Skip/Close button. didCreate builds the card, the scroll
 * view and the button. It then makes every page and hands them to initContent, which places them
 * side by side, fills in their texts and adds the dots. scrollViewDidScroll keeps the dots and the
 * button title in step with the visible page. The button only forwards to the close handler given
 * through setTarget.
 */
#include "shell/Tutorial.h"

#include "editor/ResizableImage.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/PageControl.h"
#include "shell/PanelStyle.h"

namespace scribora {

using namespace platform;

// Entry i is the text under picture pictureName(i), so the order must match the picture files.
const std::array<const char*, Tutorial::kPageCount> Tutorial::kTexts = {
    "Scribora is an easy to use\nnote taking app, however,\ntutorial is always here\nto help you",
    "Tap and hold to adjust settings,\ndelete or move your notebooks",
    "Swipe down and search, use additional filters",
    "Select a tool by tapping on a pen\nor a highlighter sign at the top of the screen",
    "Tap T at the top right corner to start typing.\nTap anywhere on a screen for a keyboard to "
    "appear,\nmove "
    "your text field or resize it.",
    "Pinch with two fingers to zoom in and zoom out",
    "Swipe with two fingers or tap on arrows to create\na new page or flip pages",
    "Tap and hold a selected notebook\nwhen in Notebooks library and\nenter a passcode twice to protect your "
    "notes",
    "Email a single page or entire notebook\nas image or PDF file. Backup to your Dropbox\nor Evernote "
    "account, or "
    "save it to Photos and iTunes",
};

namespace {

// The layout of the guide's card (616 x 520): pages under a 15-point margin,
// the dots below them and the button in the bottom right corner.
constexpr double kMargin = 15;
constexpr double kPageHeight = 415;
const Rect kPictureFrame(13, 10, 560, 300);
const Rect kTextFrame(20, 318, 546, 92);
const Rect kPageControlFrame(108, 436, 400, 36);
// The button is pinned 20 points from the card's right edge: 616 - 20 - 74 = 522.
const Rect kGuideButtonFrame(Tutorial::kWidth - 20 - 74, 478, 74, 30);
constexpr const char* kSkipTitle = "Skip";
constexpr const char* kCloseTitle = "Close";

} // namespace

std::string Tutorial::pictureName(int page) {
    // Pages count from zero and files from one: page 0 is "tutorial_1.png".
    return "tutorial_" + std::to_string(page + 1) + ".png";
}

Tutorial::Tutorial(const Rect& frame) : View(frame) {}

void Tutorial::didCreate() {
    View::didCreate();
    auto self = std::static_pointer_cast<Tutorial>(shared_from_this());
    auto background = View::create<ImageView>(bounds());
    background->setImage(resizableImageWithInsets(imageNamed("tutorial_bg.png"), EdgeInsets{24, 24, 24, 24}));
    background->setAutoresizingMask(AutoresizingFlexibleSize);
    addSubview(background);

    // The scroll view is exactly one page wide, so paging stops on whole pages.
    contentScrollView_ = View::create<ScrollView>(Rect(kMargin, kMargin, kPageWidth, kPageHeight));
    contentScrollView_->setPagingEnabled(true);
    contentScrollView_->setShowsHorizontalScrollIndicator(false);
    contentScrollView_->setShowsVerticalScrollIndicator(false);
    contentScrollView_->setClipsToBounds(true);
    contentScrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
    addSubview(contentScrollView_);

    closeButton_ = View::create<Button>(ButtonType::Custom, kGuideButtonFrame);
    panel_style::styleButton(*closeButton_, "normal_btn.png", "over_btn.png");
    closeButton_->setTitleFont(Font("Helvetica-Bold", 12));
    closeButton_->setTitle(std::string(kSkipTitle));
    closeButton_->addTarget(self, &Tutorial::closeAction, ControlEventTouchUpInside);
    addSubview(closeButton_);

    for (int i = 0; i < kPageCount; ++i) {
        tutorialViews_.push_back(makePage(i));
    }
    initContent();
}

// The pages as the guide's card lays them out: a picture over its text label.
std::shared_ptr<View> Tutorial::makePage(int index) const {
    auto page = View::create<View>(Rect(0, 0, kPageWidth, kPageHeight));
    page->setBackgroundColor(Color::clear());
    auto picture = View::create<ImageView>(kPictureFrame);
    picture->setImage(imageNamed(pictureName(index)));
    page->addSubview(picture);
    auto text = View::create<Label>(kTextFrame);
    // The tag is how placeTextForTutorialView finds this label again once the page is built.
    text->setTag(kTextTag);
    // Zero lines lets a text wrap at its own line breaks and at the label's width.
    text->setNumberOfLines(0);
    text->setTextAlignment(TextAlignment::Center);
    text->setFont(Font("Helvetica", 17));
    text->setTextColor(Color::fromRGBA(0.29, 0.2, 0.13));
    text->setBackgroundColor(Color::clear());
    page->addSubview(text);
    return page;
}

void Tutorial::initContent() {
    for (int i = 0; i < static_cast<int>(tutorialViews_.size()); ++i) {
        auto& page = tutorialViews_[static_cast<std::size_t>(i)];
        const Rect frame = page->frame();
        // Each page is shifted by its index times its width. Page 3 starts at x = 3 × 586 = 1758.
        page->setFrame(Rect(i * frame.size.width, 0, frame.size.width, frame.size.height));
        placeTextForTutorialView(*page, i);
        contentScrollView_->addSubview(page);
    }
    // The content is as wide as all pages together: 9 × 586 = 5274 points.
    contentScrollView_->setContentSize(Size{static_cast<double>(tutorialViews_.size()) * kPageWidth,
                                            contentScrollView_->frame().size.height});
    pageControl_ = View::create<PageControl>(kPageControlFrame);
    pageControl_->setNumberOfPages(static_cast<int>(tutorialViews_.size()));
    pageControl_->setCurrentPage(0);
    addSubview(pageControl_);
}

void Tutorial::placeTextForTutorialView(View& view, int withIndex) {
    // A page without a label under the tag is left without text.
    if (auto label = std::dynamic_pointer_cast<Label>(view.viewWithTag(kTextTag))) {
        label->setText(kTexts.at(static_cast<std::size_t>(withIndex)));
    }
}

void Tutorial::scrollViewDidScroll(ScrollView& scrollView) {
    // The whole part of the offset in pages; a bounce before the first stays on it.
    const int page = static_cast<int>(scrollView.contentOffset().x / kPageWidth);
    // Most scroll events stay on the same page, and those return before anything is touched.
    if (page == pageControl_->currentPage()) {
        return;
    }
    pageControl_->setCurrentPage(page);
    // Only the last page, index 8 of 9 pages, switches the title to "Close". Scrolling back
    // restores "Skip".
    const bool last = page + 1 == pageControl_->numberOfPages();
    closeButton_->setTitle(std::string(last ? kCloseTitle : kSkipTitle));
    log("Tutorial page " + std::to_string(pageControl_->currentPage() + 1) + " of " +
        std::to_string(pageControl_->numberOfPages()));
}

void Tutorial::revert() {
    // The offset jumps without animation.
    contentScrollView_->setContentOffset(Point{0, 0}, false);
}

void Tutorial::closeAction() {
    closeSelector_();
}

} // namespace scribora
