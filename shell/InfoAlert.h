#pragma once
// The transient message box: any component posts "ShowNotification" with a
// text and the box shows it in the middle of the screen for three seconds.
// A message that arrives while one is on screen is dropped, not queued.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

namespace scribora {

class InfoAlert : public platform::View {
public:
    explicit InfoAlert(const platform::Rect& frame);
    ~InfoAlert() override;

    void showNotification(const std::string& text);
    void hideNotification();

    bool isBusy() const { return isBusy_; }
    const std::shared_ptr<platform::View>& placeholder() const { return placeholder_; }
    const std::shared_ptr<platform::Label>& label() const { return label_; }

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::View> placeholder_;
    std::shared_ptr<platform::Label> label_;
    bool isBusy_ = false;
    platform::RunLoop::TimerId hideCall_ = platform::RunLoop::kNoTimer;
    platform::ObserverToken observer_;
};

} // namespace scribora
