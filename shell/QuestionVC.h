/*
 * Holds the popover's titles and the two actions until the view is built; the setters are meant to
 * be called before the view loads.
 */
#pragma once
// The two-button content of a question popover (Delete / Cancel).

#include "platform/foundation/TargetAction.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
}

namespace scribora {

class QuestionVC : public platform::ViewController {
public:
    // Read once, in viewDidLoad.
    void setOkButtonTitle(std::string title) { okButtonTitle_ = std::move(title); }
    void setCancelButtonTitle(std::string title) { cancelButtonTitle_ = std::move(title); }
    // Called from the confirm button's touch-up handler, after the analytics event is logged.
    void setOkSelector(platform::TargetAction<> action) { okSelector_ = std::move(action); }
    void setCancelSelector(platform::TargetAction<> action) { cancelSelector_ = std::move(action); }

    void loadView() override;
    void viewDidLoad() override;
    // The panel never rotates with the device.
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return false; }

    void okButtonTouchSelector();
    void cancelButtonTouchSelector();

    // Both buttons stay null until loadView has run.
    const std::shared_ptr<platform::Button>& okButton() const { return okButton_; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }

private:
    std::shared_ptr<platform::Button> okButton_;
    std::shared_ptr<platform::Button> cancelButton_;
    std::string okButtonTitle_;
    std::string cancelButtonTitle_;
    platform::TargetAction<> okSelector_;
    platform::TargetAction<> cancelSelector_;
};

} // namespace scribora
