#pragma once
// The application's own popover: one view controller's view under a title,
// on a stretched background, with an arrow pointing at an anchor rectangle
// and a transparent backdrop over the rest of the view that closes it.

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class ViewController;
} // namespace platform

namespace scribora {

class BlockerView;
class CustomPopover;

class CustomPopoverDelegate {
public:
    virtual ~CustomPopoverDelegate() = default;
    // Only a popover closed by the user (a touch on the backdrop) tells this.
    virtual void popoverControllerDidDismissPopover(CustomPopover& popover) = 0;
};

class CustomPopover : public platform::View {
public:
    enum ArrowDirection { ArrowUp = 1, ArrowDown = 2 };

    // Made with View::create<CustomPopover>(controller): its size is the
    // controller's view size plus the frame around it.
    explicit CustomPopover(std::shared_ptr<platform::ViewController> controller);

    const std::shared_ptr<platform::ViewController>& viewController() const { return vc_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<platform::Button>& rightButton() const { return rightButton_; }
    void setRightButton(const std::shared_ptr<platform::Button>& button);
    double bottomGap() const { return bottomGap_; }
    void setBottomGap(double gap);
    void setDelegate(std::weak_ptr<CustomPopoverDelegate> delegate) { delegate_ = std::move(delegate); }

    void presentPopoverFromRect(const platform::Rect& rect, const std::shared_ptr<platform::View>& inView,
                                int permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    void touchBlockerViewSelector();

    const std::shared_ptr<BlockerView>& blockerView() const { return blockerView_; }
    const std::shared_ptr<platform::ImageView>& arrowView() const { return arrowView_; }

    // Touches on the popover itself reach neither the backdrop nor what lies below.
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override {}
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override {}

protected:
    void didCreate() override;

private:
    void initUI();

    std::shared_ptr<platform::ImageView> bgImageView_;
    std::shared_ptr<platform::ViewController> vc_;
    std::shared_ptr<BlockerView> blockerView_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> rightButton_;
    std::shared_ptr<platform::ImageView> arrowView_;
    std::weak_ptr<CustomPopoverDelegate> delegate_;
    std::string title_;
    double bottomGap_ = 0;
};

} // namespace scribora
