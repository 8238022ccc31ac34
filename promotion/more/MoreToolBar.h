#pragma once
// The More screen's top bar: the walnut bar, a back button at the left and
// the title "Scribora" in the middle. A tap on back performs the handler.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class MoreToolBar : public platform::View {
public:
    static constexpr int kTag = 1;
    static constexpr int kBackgroundTag = 1000;
    static constexpr int kBackButtonTag = 3;

    explicit MoreToolBar(const platform::Rect& frame);

    static double getActualHeight() { return 44.0; }

    void setBackButtonTouchSelector(platform::TargetAction<> handler) {
        backButtonTouchSelector_ = std::move(handler);
    }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }

    void layoutSubviews() override;

protected:
    void didCreate() override;

private:
    void initUI();
    void backTouched();

    platform::TargetAction<> backButtonTouchSelector_;
    std::shared_ptr<platform::ImageView> background_;
    std::shared_ptr<platform::Button> backButton_;
    std::shared_ptr<platform::Label> titleLabel_;
};

} // namespace scribora
