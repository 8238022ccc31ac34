/*
 * Keeps a full-size, touch-transparent overlay whose centred box fades in with a posted text and
 * fades out again. didCreate subscribes to "ShowNotification" through a weak reference.
 * showNotification fades the box in and, when that fade ends, schedules hideNotification on the
 * main run loop. isBusy_ stays set from the show until the hide fade ends.
 */
#include "shell/InfoAlert.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace scribora {

using namespace platform;

namespace {
constexpr double kFadeDuration = 0.5;
constexpr double kShowDuration = 3.0;
} // namespace

InfoAlert::InfoAlert(const Rect& frame) : View(frame) {
    // Touches pass through to the views below.
    setUserInteractionEnabled(false);
    setAutoresizingMask(AutoresizingFlexibleSize);
    setAutoresizesSubviews(true);

    const Rect box(0, 0, 300, 100);
    placeholder_ = View::create(box);
    placeholder_->setCenter(Point{bounds().midX(), bounds().midY()});
    // Flexible margins keep the 300x100 box centred as the overlay resizes.
    placeholder_->setAutoresizingMask(AutoresizingFlexibleMargins);
    placeholder_->setBackgroundColor(Color::clear());
    placeholder_->setAlpha(0);
    placeholder_->setAutoresizesSubviews(true);

    auto background = View::create(box);
    background->setAutoresizingMask(AutoresizingFlexibleSize);
    background->setBackgroundColor(Color::black());
    background->setAlpha(0.8);
    background->setCornerRadius(5);
    placeholder_->addSubview(background);

    // Inset 50 points on each side of the box, with at most two lines.
    label_ = View::create<Label>(Rect(50, 0, 200, box.height()));
    label_->setBackgroundColor(Color::clear());
    label_->setTextColor(Color::white());
    label_->setFont(Font("Helvetica-Bold", 14));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(2);
    placeholder_->addSubview(label_);

    addSubview(placeholder_);
}

void InfoAlert::didCreate() {
    // Captured weakly so that the subscription, held in observer_, does not keep the alert alive.
    std::weak_ptr<InfoAlert> weak = std::static_pointer_cast<InfoAlert>(shared_from_this());
    observer_ = NotificationCenter::defaultCenter().addObserverForName(
        "ShowNotification", [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->showNotification(notification.object.asString());
            }
        });
}

InfoAlert::~InfoAlert() {
    // A pending hide is cancelled while the main run loop still exists.
    if (hideCall_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(hideCall_);
    }
}

void InfoAlert::showNotification(const std::string& text) {
    // New texts are dropped from a show until its hide fade ends, about 4 seconds (0.5 + 3 + 0.5).
    if (isBusy_) {
        return;
    }
    isBusy_ = true;
    label_->setText(text);
    std::weak_ptr<InfoAlert> weak = std::static_pointer_cast<InfoAlert>(shared_from_this());
    auto placeholder = placeholder_;
    View::animate(
        kFadeDuration, [placeholder] { placeholder->setAlpha(1); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // The id is stored so the destructor can cancel the hide; the callback clears it
            // before hiding, so a call that has already run is not cancelled.
            self->hideCall_ = RunLoop::main().callAfter(kShowDuration, weakCall(weak, [](InfoAlert& alert) {
                                                            alert.hideCall_ = RunLoop::kNoTimer;
                                                            alert.hideNotification();
                                                        }));
        });
}

void InfoAlert::hideNotification() {
    std::weak_ptr<InfoAlert> weak = std::static_pointer_cast<InfoAlert>(shared_from_this());
    auto placeholder = placeholder_;
    View::animate(
        kFadeDuration, [placeholder] { placeholder->setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) {
                // The next text can be shown only after the fade-out completes.
                self->isBusy_ = false;
            }
        });
}

} // namespace scribora
