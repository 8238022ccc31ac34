#pragma once
// The welcome guide: nine pages swiped horizontally, each a picture over a
// short text, the page dots below and a button reading "Skip" until the last
// page and "Close" there. The popover hub shows it over everything and is its
// target: the button performs the hub's close handler.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

namespace scribora {

class PageControl;

class Tutorial : public platform::View, public platform::ScrollViewDelegate {
public:
    explicit Tutorial(const platform::Rect& frame = platform::Rect(0, 0, kWidth, kHeight));

    void setTarget(platform::TargetAction<> closeSelector) { closeSelector_ = std::move(closeSelector); }
    // Back to the first page, not animated.
    void revert();
    // The button's action.
    void closeAction();

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;

    const std::vector<std::shared_ptr<platform::View>>& tutorialViews() const { return tutorialViews_; }
    const std::shared_ptr<platform::ScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }

    static constexpr int kPageCount = 9;
    static constexpr double kPageWidth = 586;
    static constexpr double kWidth = 616;
    static constexpr double kHeight = 520;
    static constexpr int kTextTag = 3;
    static const std::array<const char*, kPageCount> kTexts;
    // "tutorial_1.png" … "tutorial_9.png".
    static std::string pictureName(int page);

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::View> makePage(int index) const;
    void initContent();
    void placeTextForTutorialView(platform::View& view, int withIndex);

    std::vector<std::shared_ptr<platform::View>> tutorialViews_;
    std::shared_ptr<platform::ScrollView> contentScrollView_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<PageControl> pageControl_;
    platform::TargetAction<> closeSelector_;
};

} // namespace scribora
