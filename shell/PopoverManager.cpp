#include "shell/PopoverManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "shell/InfoAlert.h"
#include "shell/NoteCell.h"
#include "shell/NotesToolBar.h"
#include "shell/QuestionVC.h"

namespace scribora {

using namespace platform;

const char* const PopoverManager::kQuestionTitle = "Сonfirm deletion"; // the first letter is Cyrillic

std::vector<PopoverManager::Performer>& PopoverManager::performers() {
    // The library's cells ask their deletion question through the hub.
    static std::vector<Performer> list{[](const NotificationObject& target, const std::string& name) {
        auto cell = target.asObject<NoteCell>();
        if (!cell || name != "okSelector") {
            return false;
        }
        cell->okSelector();
        return true;
    }};
    return list;
}

std::shared_ptr<PopoverManager> PopoverManager::create() {
    std::shared_ptr<PopoverManager> hub(new PopoverManager());
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(hub, &PopoverManager::showQuestionPopup, "ShowQuestionPopup");
    center.addObserver(hub, [](PopoverManager& h, const Notification&) { h.showSharingSettings(); },
                       "ShowSharingSettings");
    center.addObserver(hub, &PopoverManager::showFontPicker, "ShowFontPicker");
    center.addObserver(hub, &PopoverManager::showColorPicker, "ShowColorPicker");
    center.addObserver(hub, [](PopoverManager& h, const Notification&) { h.hidePopover(); }, "HidePopOver");
    center.addObserver(hub, [](PopoverManager& h, const Notification&) { h.enableSharingButton(); },
                       "SharingFinished");
    center.addObserver(hub, [](PopoverManager& h, const Notification&) { h.showTutorial(); }, "Show Tutorial");
    return hub;
}

PopoverManager::~PopoverManager() {
    NotificationCenter::defaultCenter().removeObserver(this);
    valueObject_ = {};
    removeCustomPopover();
    if (infoAlertView_) {
        infoAlertView_->removeFromSuperview();
    }
}

void PopoverManager::setView(const std::shared_ptr<View>& view) {
    view_ = view;
    if (view) {
        if (infoAlertView_) {
            infoAlertView_->removeFromSuperview();
        }
        infoAlertView_ = View::create<InfoAlert>(view->bounds());
        view->addSubview(infoAlertView_);
    }
}

void PopoverManager::bringInfoAlertViewToFront() {
    if (view_ && infoAlertView_) {
        view_->bringSubviewToFront(infoAlertView_);
    }
}

void PopoverManager::removeCustomPopover() {
    if (currentCustomPopover_) {
        auto popover = std::move(currentCustomPopover_);
        currentCustomPopover_ = nullptr;
        popover->dismissPopoverAnimated(false);
    }
}

void PopoverManager::showQuestionPopup(const Notification& notification) {
    removeCustomPopover();
    valueObject_ = notification.object;
    const Rect anchor = rectFromString(valueObject_.objectForKey("Frame").isNone()
                                           ? std::string()
                                           : valueObject_.objectForKey("Frame").asString());
    auto self = shared_from_this();
    auto question = std::make_shared<QuestionVC>();
    question->setOkSelector(TargetAction<>(self, &PopoverManager::okSelector));
    question->setCancelSelector(TargetAction<>(self, &PopoverManager::cancelSelector));
    question->setOkButtonTitle("Delete");
    question->setCancelButtonTitle("Cancel");
    auto popover = View::create<CustomPopover>(question);
    popover->setDelegate(std::static_pointer_cast<CustomPopoverDelegate>(self));
    popover->setTitle(kQuestionTitle);
    currentCustomPopover_ = popover;
    popover->presentPopoverFromRect(anchor, view_, CustomPopover::ArrowUp, false);
}

void PopoverManager::okSelector() {
    const NotificationObject value = valueObject_;
    if (value.kind() == NotificationObject::Kind::Dictionary) {
        const auto& selector = value.objectForKey("Selector");
        const std::string name = selector.kind() == NotificationObject::Kind::String ? selector.asString() : "";
        for (const auto& perform : performers()) {
            if (perform(value.objectForKey("Target"), name)) {
                break;
            }
        }
    }
    removeCustomPopover();
    valueObject_ = {};
}

void PopoverManager::cancelSelector() {
    removeCustomPopover();
    valueObject_ = {};
}

void PopoverManager::popoverControllerDidDismissPopover(CustomPopover& popover) {
    if (currentCustomPopover_.get() == &popover) {
        currentCustomPopover_ = nullptr;
    }
    valueObject_ = {};
}

void PopoverManager::hidePopover() {
    removeCustomPopover();
}

void PopoverManager::showMissing(const char* what) {
    removeCustomPopover();
    log(std::string("Popover not available yet: ") + what);
}

void PopoverManager::showSettings() {
    showMissing("settings");
}

void PopoverManager::showSharingSettings() {
    showMissing("sharing");
}

void PopoverManager::showFontPicker(const Notification&) {
    showMissing("font picker");
}

void PopoverManager::showColorPicker(const Notification&) {
    showMissing("colour picker");
}

void PopoverManager::showImagePicker() {
    showMissing("photo picker");
}

void PopoverManager::showPrintViewForShareItem() {
    showMissing("printing");
}

void PopoverManager::showTutorial() {
    showMissing("tutorial");
}

} // namespace scribora
