#pragma once
// The four-digit keypad panel that sets, changes or removes a notebook's
// passcode, or asks for it before a locked notebook opens. It knows nothing
// of notebooks: its owner sets the state and the stored form to test
// against, and hears one of three results (cancel, change, approve).
//
// A typed code is tested against the stored form on a worker (the digest is
// slow on purpose); the keypad is off meanwhile. Each state change and Cancel
// drops every pending step, so nothing of one showing reaches the next, and
// the typed digits are wiped once reported.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class PasscodeSettings : public platform::View {
public:
    enum State : std::int32_t { Create = 0, Remove = 1, Change = 2, Check = 4 };

    explicit PasscodeSettings(const platform::Rect& frame = platform::Rect(0, 0, 340, 452));
    ~PasscodeSettings() override;

    // Enters a state: digits, code to check and a first entry are dropped.
    void setState(std::int32_t state);
    std::int32_t state() const { return state_; }
    void setPasscodeToCheck(std::optional<std::string> storedForm) {
        passcodeToCheck_ = std::move(storedForm);
    }
    const std::optional<std::string>& passcodeToCheck() const { return passcodeToCheck_; }
    // The digits typed so far: after a change report, the new passcode (none
    // after a removal). Wiped once the report has been made.
    const std::optional<std::string>& passcode() const { return passcode_; }
    void setPasscode(std::optional<std::string> passcode);

    void setCancelSelector(platform::TargetAction<> action) { cancelSelector_ = std::move(action); }
    void setChangeSelector(platform::TargetAction<> action) { changeSelector_ = std::move(action); }
    void setAproveSelector(platform::TargetAction<> action) { aproveSelector_ = std::move(action); }

    // Keys 100..109 are the digits, 110 deletes.
    void numPadButtonTouchSelector(platform::Button& key);
    void cancelButtonTouchSelector();

    void clearPasscodeField();
    void showFailedView(const std::string& text);
    void hideFailedView();
    void showPoints();

    const std::shared_ptr<platform::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<platform::Label>& failLabel() const { return failLabel_; }
    std::size_t pointCount() const { return points_.size(); }
    bool isCheckRunning() const { return checking_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    // On screen it takes the computer's keys: digits and Backspace act as the
    // keypad's keys, and only while the keypad is on.
    bool canBecomeFirstResponder() const override { return true; }
    bool keyPressed(const platform::KeyPress& key) override;

    static constexpr double kStepDelay = 0.5;
    static constexpr int kDigitKeyTag = 100;
    static constexpr int kDeleteKeyTag = 110;
    static constexpr int kFirstPlaceTag = 200;

protected:
    void didCreate() override;
    void didMoveToWindow() override;

private:
    void buildKeypad();
    void setKeypadEnabled(bool enabled);
    void fourDigitsTyped();
    void checkFinished(bool matches);
    void failed();
    void changePasscode();
    void aprovePasscode();
    void wipePasscode();
    // Runs `step` after the 0.5 s delay, counted from `from`, unless a new
    // state or Cancel comes first.
    void after(double from, std::function<void(PasscodeSettings&)> step);
    void cancelPendingSteps();

    std::int32_t state_ = Create;
    std::optional<std::string> passcode_;
    std::optional<std::string> passcodeToCheck_;
    std::optional<std::string> firstPasscode_;
    std::shared_ptr<platform::Label> infoLabel_;
    std::shared_ptr<platform::ImageView> failImageView_;
    std::shared_ptr<platform::Label> failLabel_;
    std::vector<std::shared_ptr<platform::ImageView>> points_;
    std::vector<platform::RunLoop::TimerId> pending_;
    std::uint64_t generation_ = 0; // drops a check answered after a new state
    double typedAt_ = 0;
    bool checking_ = false;
    platform::TargetAction<> cancelSelector_;
    platform::TargetAction<> changeSelector_;
    platform::TargetAction<> aproveSelector_;
};

} // namespace scribora
