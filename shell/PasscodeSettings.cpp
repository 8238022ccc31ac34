/*
 * A four-digit passcode panel driven by its state. In Create it asks for a code twice and calls
 * the change action when both entries match. In Remove, Change and Check it tests the typed code
 * against a stored form off the main thread. Digits from keypad buttons and from keyboard keys
 * both go through numPadButtonTouchSelector, and the fourth digit triggers fourDigitsTyped. Each
 * following step is scheduled by after, timed from when the fourth digit was typed, and kept in
 * pending_. cancelPendingSteps and setState drop those steps, and bumping generation_ drops any
 * check still in flight.
 */
#include "shell/PasscodeSettings.h"

#include "model/Note.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "shell/PanelStyle.h"

#include <cmath>

namespace scribora {

using namespace platform;

namespace {
constexpr int kCancelTag = 1;
constexpr int kInfoTag = 2;
constexpr int kFailImageTag = 500;
constexpr int kFailLabelTag = 501;
constexpr double kFailFadeDuration = 0.2;
constexpr std::size_t kDigits = 4;

// The characters are zero-filled before the reset, so the digits do not linger in the freed
// buffer. An empty optional is left as it is.
void wipe(std::optional<std::string>& text) {
    if (text) {
        std::fill(text->begin(), text->end(), '\0');
        text.reset();
    }
}
} // namespace

PasscodeSettings::PasscodeSettings(const Rect& frame) : View(frame) {}

PasscodeSettings::~PasscodeSettings() {
    // Timers are cancelled only while a main run loop exists. Any step or check result that still
    // fires locks a weak pointer first, so it skips a panel already destroyed.
    if (RunLoop::hasMain()) {
        cancelPendingSteps();
    }
    wipe(passcode_);
    wipe(firstPasscode_);
}

void PasscodeSettings::didCreate() {
    View::didCreate();
    panel_style::addBackground(*this);
    const double width = bounds().width();

    infoLabel_ = View::create<Label>(Rect(20, 66, width - 40, 24));
    infoLabel_->setTag(kInfoTag);
    infoLabel_->setBackgroundColor(Color::clear());
    infoLabel_->setTextColor(Color::white());
    infoLabel_->setFont(Font("Helvetica-Bold", 17));
    infoLabel_->setTextAlignment(TextAlignment::Center);
    infoLabel_->setText("Enter a Passcode");
    addSubview(infoLabel_);

    const double place = 44, gap = 20;
    // Four 44-point places with 20-point gaps take 236 points. On a 400-wide panel they start at
    // trunc(82) = 82.
    const double left = std::trunc((width - (kDigits * place + (kDigits - 1) * gap)) / 2);
    for (std::size_t i = 0; i < kDigits; ++i) {
        auto box = View::create<ImageView>(Rect(left + double(i) * (place + gap), 104, place, place));
        box->setImage(imageNamed("passcode_box.png"));
        box->setTag(kFirstPlaceTag + int(i));
        addSubview(box);
    }

    const Rect notice(50, 160, width - 100, 26);
    failImageView_ = View::create<ImageView>(notice);
    failImageView_->setImage(
        imageNamed("passcode_fail_bg.png").resizableImageWithCapInsets(EdgeInsets{0, 12, 0, 12}));
    failImageView_->setTag(kFailImageTag);
    failImageView_->setAlpha(0);
    addSubview(failImageView_);
    failLabel_ = View::create<Label>(notice);
    failLabel_->setTag(kFailLabelTag);
    failLabel_->setBackgroundColor(Color::clear());
    failLabel_->setTextColor(Color::white());
    failLabel_->setFont(Font("Helvetica-Bold", 13));
    failLabel_->setTextAlignment(TextAlignment::Center);
    failLabel_->setAlpha(0);
    addSubview(failLabel_);
    auto self = std::static_pointer_cast<PasscodeSettings>(shared_from_this());
    auto cancel = Button::buttonWithType(ButtonType::Custom);
    cancel->setFrame(Rect(10, 12, 80, 32));
    cancel->setTag(kCancelTag);
    cancel->setTitle(std::string("Cancel"));
    panel_style::styleButton(*cancel, "normal_btn.png", "over_btn.png");
    cancel->addTarget(self, &PasscodeSettings::cancelButtonTouchSelector, ControlEventTouchUpInside);
    addSubview(cancel);
    buildKeypad();
}

void PasscodeSettings::buildKeypad() {
    auto self = std::static_pointer_cast<PasscodeSettings>(shared_from_this());
    const double keyWidth = 96, keyHeight = 50, gap = 8, top = 200;
    // Three 96-wide keys with two 8-point gaps take 304 points, centred the same way as the
    // places.
    const double left = std::trunc((bounds().width() - (3 * keyWidth + 2 * gap)) / 2);
    const EdgeInsets caps{0, 8, 0, 8};
    // Rows 1-2-3, 4-5-6, 7-8-9, then 0 in the middle and delete on the right.
    for (int tag = kDigitKeyTag; tag <= kDeleteKeyTag; ++tag) {
        const int digit = tag - kDigitKeyTag;
        int row = 0, column = 0;
        if (tag == kDeleteKeyTag) {
            row = 3, column = 2;
        } else if (digit == 0) {
            row = 3, column = 1;
        } else {
            // Digit 5 gives row 1, column 1, the middle of the second row; digit 7 gives row 2,
            // column 0.
            row = (digit - 1) / 3, column = (digit - 1) % 3;
        }
        auto key = Button::buttonWithType(ButtonType::Custom);
        key->setFrame(
            Rect(left + column * (keyWidth + gap), top + row * (keyHeight + gap), keyWidth, keyHeight));
        key->setTag(tag);
        key->setBackgroundImage(imageNamed("keypad_key.png").resizableImageWithCapInsets(caps));
        key->setBackgroundImage(imageNamed("keypad_key_over.png").resizableImageWithCapInsets(caps),
                                ControlStateHighlighted);
        key->setTitle(tag == kDeleteKeyTag ? std::string("Delete") : std::to_string(digit));
        key->setTitleColor(Color::fromWhite(0.22));
        key->setTitleFont(Font("Helvetica-Bold", tag == kDeleteKeyTag ? 16 : 24));
        key->addTarget(self, &PasscodeSettings::numPadButtonTouchSelector, ControlEventTouchUpInside);
        addSubview(key);
    }
}

void PasscodeSettings::setState(std::int32_t state) {
    const std::int32_t former = state_;
    state_ = state;
    // Pending steps are dropped first, so a step timed for the former state cannot run in the new
    // one.
    cancelPendingSteps();
    // A check or step dropped above would have turned the keypad back on.
    if (!isUserInteractionEnabled()) {
        setKeypadEnabled(true);
    }
    setPasscode(std::nullopt);
    // The stored form is cleared as well. A Remove, Change or Check state therefore has nothing to
    // test against until one is given again, and fourDigitsTyped then treats four digits as a
    // failure.
    passcodeToCheck_.reset();
    wipe(firstPasscode_);
    // Going from Change to Create is the second half of changing a passcode, reached once the old
    // code was accepted.
    if (former == Change && state == Create) {
        infoLabel_->setText("Enter new Passcode");
    } else if (state == Change) {
        infoLabel_->setText("Enter old Passcode");
    } else {
        infoLabel_->setText("Enter a Passcode");
    }
}

void PasscodeSettings::setPasscode(std::optional<std::string> passcode) {
    // The old digits are zeroed before being replaced, unless the new value equals them.
    if (passcode_ != passcode) {
        wipe(passcode_);
    }
    passcode_ = std::move(passcode);
    showPoints();
}

void PasscodeSettings::clearPasscodeField() {
    setPasscode(std::nullopt);
    setKeypadEnabled(true);
}

void PasscodeSettings::setKeypadEnabled(bool enabled) {
    setUserInteractionEnabled(enabled);
    log(enabled ? "Passcode keypad: on" : "Passcode keypad: off");
}

// The dots are redrawn from scratch: one per typed digit, at most four, each centred on its place
// box (found by tag) at whole-point coordinates.
void PasscodeSettings::showPoints() {
    for (const auto& point : points_) {
        point->removeFromSuperview();
    }
    points_.clear();
    const std::size_t count = passcode_ ? passcode_->size() : 0;
    for (std::size_t i = 0; i < count && i < kDigits; ++i) {
        auto place = viewWithTag(kFirstPlaceTag + int(i));
        if (!place) {
            continue;
        }
        auto dot = View::create<ImageView>(imageNamed("password_dot.png"));
        dot->setContentMode(ContentMode::Center);
        const Point c = place->center();
        dot->setCenter(Point{std::trunc(c.x), std::trunc(c.y)});
        dot->setUserInteractionEnabled(false);
        addSubview(dot);
        points_.push_back(dot);
    }
}

void PasscodeSettings::showFailedView(const std::string& text) {
    failLabel_->setText(text);
    log("Passcode: " + text);
    auto image = failImageView_;
    auto label = failLabel_;
    // The failure notice fades in over 0.2 s, while hideFailedView removes it at once.
    View::animate(kFailFadeDuration, [image, label] {
        image->setAlpha(1);
        label->setAlpha(1);
    });
}

void PasscodeSettings::hideFailedView() {
    View::performWithoutAnimation([this] {
        failImageView_->setAlpha(0);
        failLabel_->setAlpha(0);
    });
}

void PasscodeSettings::numPadButtonTouchSelector(Button& key) {
    const int tag = key.tag();
    if (tag == kDeleteKeyTag) {
        // Delete with nothing typed does nothing. An empty string becomes no passcode, and
        // anything longer loses its last digit.
        if (!passcode_) {
            return;
        }
        std::string shorter = *passcode_;
        if (shorter.empty()) {
            setPasscode(std::nullopt);
        } else {
            shorter.pop_back();
            setPasscode(std::move(shorter));
        }
        return;
    }
    // Tags outside the ten digit keys, other than Delete, are ignored.
    if (tag < kDigitKeyTag || tag > kDigitKeyTag + 9) {
        return;
    }
    std::string longer = passcode_.value_or(std::string());
    longer.push_back(char('0' + (tag - kDigitKeyTag)));
    setPasscode(std::move(longer));
    // Only the fourth digit acts, and any earlier failure notice is hidden first.
    if (passcode_->size() == kDigits) {
        hideFailedView();
        fourDigitsTyped();
    }
}

void PasscodeSettings::fourDigitsTyped() {
    // typedAt_ anchors the delay of every later step, so time spent in the background check counts
    // toward kStepDelay rather than adding to it.
    typedAt_ = RunLoop::main().now();
    switch (state_) {
    case Create:
        // The first entry is kept, and after the delay the field is cleared to ask for it again; a
        // second entry is compared with the kept one.
        if (!firstPasscode_) {
            firstPasscode_ = passcode_;
            setKeypadEnabled(false);
            after(typedAt_, [](PasscodeSettings& panel) {
                panel.clearPasscodeField();
                panel.infoLabel_->setText("Repeat a Passcode");
            });
        } else if (*firstPasscode_ == *passcode_) {
            wipe(firstPasscode_);
            setKeypadEnabled(false);
            after(typedAt_, [](PasscodeSettings& panel) { panel.changePasscode(); });
        } else {
            showFailedView("Passcodes did not match");
            // setState clears both entries and resets the prompt, so the user starts over. It does
            // not hide the notice, so "Passcodes did not match" stays shown.
            setState(Create);
        }
        return;
    case Remove:
    case Change:
    case Check: {
        if (!passcodeToCheck_) {
            failed(); // nothing to test against: never a match
            return;
        }
        // The digest takes tens of milliseconds: off the main thread, keypad off.
        setKeypadEnabled(false);
        checking_ = true;
        // Every check gets a new generation, and cancelPendingSteps bumps it too, so a result that
        // arrives after a cancel or a newer check is dropped.
        const std::uint64_t generation = ++generation_;
        std::weak_ptr<PasscodeSettings> weak = std::static_pointer_cast<PasscodeSettings>(shared_from_this());
        Dispatch::globalQueue(QueuePriority::High)
            .async([typed = *passcode_, stored = *passcodeToCheck_, generation, weak]() mutable {
                const bool matches = Note::passcodeMatchesStoredForm(typed, stored);
                std::fill(typed.begin(), typed.end(), '\0');
                // The result is posted back to the main thread. The weak pointer means a panel
                // destroyed in the meantime is simply skipped.
                RunLoop::main().post([matches, generation, weak] {
                    auto self = weak.lock();
                    if (self && self->generation_ == generation) {
                        self->checkFinished(matches);
                    }
                });
            });
        return;
    }
    default:
        return;
    }
}

void PasscodeSettings::checkFinished(bool matches) {
    checking_ = false;
    if (!matches) {
        failed();
        return;
    }
    switch (state_) {
    case Remove:
        after(typedAt_, [](PasscodeSettings& panel) {
            panel.clearPasscodeField();
            // In Remove the field is emptied before the change action, so that action finds no
            // typed code.
            panel.changePasscode();
        });
        return;
    case Change:
        setKeypadEnabled(true);
        // In Change the keypad comes back at once. After the delay, setState(Create) asks for the
        // new code with "Enter new Passcode", because the former state is Change.
        after(typedAt_, [](PasscodeSettings& panel) { panel.setState(Create); });
        return;
    case Check:
        after(typedAt_, [](PasscodeSettings& panel) { panel.aprovePasscode(); });
        return;
    default:
        setKeypadEnabled(true);
        return;
    }
}

void PasscodeSettings::failed() {
    showFailedView("Failed Passcode Attempt");
    setKeypadEnabled(false);
    // The keypad stays off until the delayed step clears the field and turns it back on.
    after(typedAt_, [](PasscodeSettings& panel) { panel.clearPasscodeField(); });
}

void PasscodeSettings::changePasscode() {
    setKeypadEnabled(true);
    // The change action runs before the wipe, so in Create it can still read the matched code.
    // aprovePasscode wipes first, so its action sees none.
    changeSelector_();
    wipePasscode();
}

void PasscodeSettings::aprovePasscode() {
    setKeypadEnabled(true);
    wipePasscode();
    aproveSelector_();
}

void PasscodeSettings::wipePasscode() {
    wipe(passcode_);
    wipe(firstPasscode_);
    showPoints();
}

void PasscodeSettings::cancelButtonTouchSelector() {
    // Queued steps and any check in flight are dropped before the keypad is re-enabled and the
    // digits are wiped, so none of them can act after the cancel.
    cancelPendingSteps();
    setKeypadEnabled(true);
    hideFailedView();
    wipePasscode();
    cancelSelector_();
}

void PasscodeSettings::after(double from, std::function<void(PasscodeSettings&)> step) {
    // The delay counts from `from`. If the check took 0.05 s, the step waits kStepDelay − 0.05,
    // and never less than 0.
    const double delay = std::max(0.0, from + kStepDelay - RunLoop::main().now());
    std::weak_ptr<PasscodeSettings> weak = std::static_pointer_cast<PasscodeSettings>(shared_from_this());
    // The id lives in a shared cell so the timer's callback can find and remove its own entry from
    // pending_.
    auto id = std::make_shared<RunLoop::TimerId>(RunLoop::kNoTimer);
    *id = RunLoop::main().callAfter(delay, [weak, id, step = std::move(step)] {
        if (auto self = weak.lock()) {
            // The entry is removed before the step runs. Steps such as setState call
            // cancelPendingSteps, and the running timer should not be in the list they cancel.
            std::erase(self->pending_, *id);
            step(*self);
        }
    });
    pending_.push_back(*id);
}

void PasscodeSettings::cancelPendingSteps() {
    for (const auto id : pending_) {
        RunLoop::main().cancel(id);
    }
    pending_.clear();
    ++generation_; // a check still on its way is dropped
    checking_ = false;
}

void PasscodeSettings::touchesBegan(const TouchSet&, const Event&) {
    // Touches on the panel go no further.
}

void PasscodeSettings::didMoveToWindow() {
    if (window()) {
        // Becoming first responder once on screen lets key presses reach keyPressed.
        becomeFirstResponder();
    }
}

bool PasscodeSettings::keyPressed(const KeyPress& key) {
    int tag = 0;
    // Backspace maps to Delete, and a single digit typed without Control maps to that digit's key.
    // Any other key returns false and is left to other handlers.
    if (key.key == KeyCode::Backspace) {
        tag = kDeleteKeyTag;
    } else if (key.key == KeyCode::Character && !(key.modifiers & KeyModifierControl) &&
               key.text.size() == 1 && key.text[0] >= '0' && key.text[0] <= '9') {
        tag = kDigitKeyTag + (key.text[0] - '0');
    } else {
        return false;
    }
    // The keypad's own key, so a typed digit goes where a tapped one does.
    auto button = std::dynamic_pointer_cast<Button>(viewWithTag(tag));
    // A digit or Backspace counts as handled even while the keypad is off, so it is swallowed
    // rather than passed on.
    if (button && isUserInteractionEnabled() && button->isEnabled()) {
        numPadButtonTouchSelector(*button);
    }
    return true;
}

} // namespace scribora
