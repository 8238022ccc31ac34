#pragma once
// The store's top bar: the walnut bar with a back button that performs its
// target's back operation.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class StoreToolBar : public platform::View {
public:
    explicit StoreToolBar(const platform::Rect& frame = platform::Rect(0, 0, 768, kHeight));

    // Everything under the bar is laid out from this height.
    static double getActualHeight() { return kHeight; }

    void setBackButtonTouchSelector(platform::TargetAction<> handler) { backHandler_ = std::move(handler); }
    // The close button's action.
    void backButtonTouchSelector();

    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }

    static constexpr double kHeight = 44;

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::ImageView> bgImageView_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<platform::Label> titleLabel_;
    platform::TargetAction<> backHandler_;
};

} // namespace scribora
