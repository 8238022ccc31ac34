#pragma once
// The system alert: a title, a message and buttons in a dark blue rounded box
// in the middle of the key window, which is dimmed and takes no other touch
// while the alert is up. As the tablet's kit does it: the cancel button,
// when given, is button 0 and the others follow in order; two buttons lie
// side by side, more are stacked with the cancel one last; a tap on a button
// tells the clicked handler its index and then dismisses the alert, and a
// dismissal in code tells only the did-dismiss handler. One alert is on
// screen at a time: an alert shown while another is up waits its turn.

#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Button;
class Label;

class AlertView : public View {
public:
    using ButtonHandler = std::function<void(AlertView& alert, int buttonIndex)>;

    AlertView(std::string title, std::string message,
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              const std::vector<std::string>& otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    // Returns the new button's index.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }

    // Shows the alert over the key window, or queues it behind the one shown.
    void show();
    // Whether it is on screen (not while it waits in the queue).
    bool isVisible() const { return visible_; }
    // Dismisses it (or takes it out of the queue) as if the button were
    // tapped, without the clicked handler.
    void dismissWithClickedButtonIndex(int index, bool animated);

    void setClickedButtonHandler(ButtonHandler handler) { clicked_ = std::move(handler); }
    void setDidDismissHandler(ButtonHandler handler) { didDismiss_ = std::move(handler); }

    // The alert on screen, if any.
    static std::shared_ptr<AlertView> visibleAlert();
    // The button views, by index (for drawing checks and tests).
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    // Touches on the box outside its buttons stop here.
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

    static constexpr double kWidth = 284;
    static constexpr double kShowDuration = 0.2;
    static constexpr double kDismissDuration = 0.2;

protected:
    void didCreate() override;

private:
    void present();
    void buttonTapped(int index);
    void finishDismissal(int index);
    std::vector<int> buttonOrder() const;
    double heightForLayout();

    std::string title_;
    std::string message_;
    std::vector<std::string> buttonTitles_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::shared_ptr<View> dimmer_;
    ButtonHandler clicked_;
    ButtonHandler didDismiss_;
    int cancelIndex_ = -1;
    bool visible_ = false;
    bool dismissing_ = false;
};

} // namespace platform
