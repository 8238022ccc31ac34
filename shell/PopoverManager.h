#pragma once
// The one presenter of what floats over the root screen: the deletion
// question, the settings, sharing, font and colour popovers, the photo
// picker, printing and the tutorial overlay, plus the message box laid over
// the root view. At most one popover is open: every showing first closes the
// open one. A popover the hub closes tells no delegate; one the user closes
// by touching outside it does.

#include "platform/foundation/NotificationObject.h"
#include "sharing/SharingViewController.h"
#include "shell/CustomPopover.h"
#include "shell/SettingsViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
struct Notification;
class Popover;
class View;
class ViewController;
} // namespace platform

namespace scribora {

class InfoAlert;
class NotesToolBar;
class PagesToolBar;
class PhotoPickerView;
class PrintController;
class ShareItem;
class Tutorial;
class BlockerView;

class PopoverManager : public CustomPopoverDelegate, public std::enable_shared_from_this<PopoverManager> {
public:
    // Registers for the hub's events.
    static std::shared_ptr<PopoverManager> create();
    ~PopoverManager() override;
    PopoverManager(const PopoverManager&) = delete;
    PopoverManager& operator=(const PopoverManager&) = delete;

    // Lets the question's OK perform `selector` on posted targets of type T.
    template <typename T>
    static void registerQuestionTarget(const std::string& selector, void (T::*action)());

    const std::shared_ptr<platform::View>& view() const { return view_; }
    // Keeps the view and lays a new message box over it.
    void setView(const std::shared_ptr<platform::View>& view);
    void setNotesToolBar(const std::weak_ptr<NotesToolBar>& bar) { notesToolBar_ = bar; }
    void setPagesToolBar(const std::weak_ptr<PagesToolBar>& bar) { pagesToolBar_ = bar; }
    std::shared_ptr<PagesToolBar> pagesToolBar() const { return pagesToolBar_.lock(); }
    void setPagesController(const std::weak_ptr<void>& controller) { pagesController_ = controller; }
    const std::shared_ptr<InfoAlert>& infoAlertView() const { return infoAlertView_; }
    void bringInfoAlertViewToFront();

    void showQuestionPopup(const platform::Notification& notification);
    void showSettings();
    void showSharingSettings();
    void showFontPicker(const platform::Notification& notification);
    void showColorPicker(const platform::Notification& notification);
    void showImagePicker();
    void showPrintViewForShareItem(const std::shared_ptr<ShareItem>& item);
    // The guide over a dimmed, inert backdrop. Asked again while it is on
    // screen (or still closing) it does nothing: a second backdrop would
    // take every touch and never be removed.
    void showTutorial();
    // The guide's close handler.
    void closeTutorialSelector();
    // Where the guide comes from when it is asked for: it is built on its
    // first showing, as its nine pictures are not wanted before.
    void setTutorialSource(std::function<std::shared_ptr<Tutorial>()> source) {
        tutorialSource_ = std::move(source);
    }
    // The guide last shown.
    std::shared_ptr<Tutorial> tutorial() const { return tutorial_.lock(); }
    const std::shared_ptr<BlockerView>& tutorialBlockerView() const { return blockerView_; }
    void hidePopover();
    void enableSharingButton();
    void willRotate() { removeCustomPopover(); }
    // Closes the open popover and the photo picker; no delegate call follows.
    void removeCustomPopover();

    // The Share button's action.
    void shareButtonTouchSelector();
    // The photo picker's choice: the photo goes to the intake and the picker closes.
    void didPickPhoto(const std::string& path);

    // What the sharing panel works with, before its first showing (tests give their own).
    void setSharingServices(SharingViewController::Services services) {
        sharingServices_ = std::move(services);
    }
    const std::shared_ptr<SharingViewController>& sharingViewController() const { return sharingVC_; }
    // What the settings popover's rows link (tests give their own).
    void setSettingsServices(SettingsViewController::Services services) {
        settingsServices_ = std::move(services);
    }
    const std::shared_ptr<platform::Button>& shareButton() const { return shareButton_; }
    const std::shared_ptr<PrintController>& printController() const { return printController_; }
    const std::shared_ptr<platform::Popover>& currentPopoverController() const {
        return currentPopoverController_;
    }
    const std::shared_ptr<PhotoPickerView>& imagePickerController() const { return imagePickerController_; }

    // The question's buttons.
    void okSelector();
    void cancelSelector();

    void popoverControllerDidDismissPopover(CustomPopover& popover) override;

    const std::shared_ptr<CustomPopover>& currentCustomPopover() const { return currentCustomPopover_; }
    const platform::NotificationObject& valueObject() const { return valueObject_; }

    static const char* const kQuestionTitle;

private:
    PopoverManager() = default;
    using Performer =
        std::function<bool(const platform::NotificationObject& target, const std::string& selector)>;
    static std::vector<Performer>& performers();
    // Shows `content` in a new custom popover from `anchor`.
    void presentCustomPopover(const std::shared_ptr<platform::View>& content, const std::string& title,
                              const platform::Rect& anchor, int direction);
    void presentCustomPopover(const std::shared_ptr<platform::ViewController>& controller,
                              const std::string& title, const platform::Rect& anchor, int direction);
    void showPicker(const platform::Notification& notification, bool font);
    void printingEnded(bool completed);

    std::shared_ptr<CustomPopover> currentCustomPopover_;
    std::shared_ptr<SharingViewController> sharingVC_;
    std::optional<SharingViewController::Services> sharingServices_;
    std::optional<SettingsViewController::Services> settingsServices_;
    std::shared_ptr<platform::Popover> currentPopoverController_;
    std::shared_ptr<PhotoPickerView> imagePickerController_;
    std::shared_ptr<platform::Button> shareButton_;
    std::shared_ptr<PrintController> printController_;
    std::shared_ptr<InfoAlert> infoAlertView_;
    std::shared_ptr<BlockerView> blockerView_;
    platform::NotificationObject valueObject_;
    std::shared_ptr<platform::View> view_;
    std::function<std::shared_ptr<Tutorial>()> tutorialSource_;
    std::weak_ptr<Tutorial> tutorial_;
    std::weak_ptr<void> pagesController_;
    std::weak_ptr<NotesToolBar> notesToolBar_;
    std::weak_ptr<PagesToolBar> pagesToolBar_;
};

template <typename T>
void PopoverManager::registerQuestionTarget(const std::string& selector, void (T::*action)()) {
    performers().push_back(
        [selector, action](const platform::NotificationObject& target, const std::string& name) {
            auto object = target.asObject<T>();
            if (!object || name != selector) {
                return false;
            }
            ((*object).*action)();
            return true;
        });
}

} // namespace scribora
