/*
 * Holds the one presenter that PopoverManager::create builds and registers on the default
 * notification centre, so posted events rather than direct calls open most popovers. Each show
 * method first closes what is open through removeCustomPopover, then builds its content and hands
 * it to presentCustomPopover, which records it in currentCustomPopover_ and anchors it to a rect
 * from a toolbar button or from the posted object. The photo picker uses a platform Popover
 * tracked separately, and printing and the tutorial use their own overlays. The question popup
 * keeps the posted object in valueObject_ until OK, Cancel or a dismissal consumes it.
 */
#include "shell/PopoverManager.h"

#include "editor/BlockerView.h"
#include "editor/ColorPickerVC.h"
#include "editor/FontPickerVC.h"
#include "editor/PhotoIntake.h"
#include "editor/PhotoPickerView.h"
#include "editor/ResizableImage.h"
#include "editor/TextBoxEditing.h"
#include "editor/ToolsManager.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PicturesLocation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"
#include "sharing/PrintController.h"
#include "sharing/ShareItem.h"
#include "shell/InfoAlert.h"
#include "shell/NoteCell.h"
#include "shell/NotesToolBar.h"
#include "shell/PagesToolBar.h"
#include "shell/QuestionVC.h"
#include "shell/Tutorial.h"

namespace scribora {

using namespace platform;

const char* const PopoverManager::kQuestionTitle = "Сonfirm deletion"; // the first letter is Cyrillic

namespace {

constexpr Size kShareButtonSize{74, 30};
constexpr Size kPickerSize{310, 248};
constexpr Size kPhotoPickerSize{320, 480};
// One duration serves both the tutorial's opening and closing animations.
constexpr double kTutorialDuration = 0.5;
// The tutorial grows from a tenth of its size and shrinks back to it on close.
constexpr double kTutorialStartScale = 0.1;
// The black backdrop fades to 40% opacity, dimming the screen without hiding it.
constexpr double kTutorialBackdropAlpha = 0.4;

// The 6-point left and right caps keep their width, so only the middle of the button image
// stretches; the zero top and bottom insets leave the height free.
Image stretched(const char* name) {
    return resizableImageWithInsets(imageNamed(name), EdgeInsets{0, 6, 0, 6});
}

// The posted object must carry a "Frame" entry whose string parses as a rect; it anchors the
// popover's arrow.
Rect anchorFrom(const NotificationObject& object) {
    return rectFromString(object.objectForKey("Frame").asString());
}

} // namespace

// The list is a function-local static shared by every hub, built on first use and extended by
// registerQuestionTarget; okSelector tries the performers in order and stops at the first that
// returns true, so the NoteCell entry always goes first.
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

// The constructor is private, so every hub lives in a shared_ptr, which shared_from_this and
// weak_from_this in the show methods rely on. The event names must match the posters exactly,
// including the space in "Show Tutorial".
std::shared_ptr<PopoverManager> PopoverManager::create() {
    std::shared_ptr<PopoverManager> hub(new PopoverManager());
    hub->printController_ = PrintController::create();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(hub, &PopoverManager::showQuestionPopup, "ShowQuestionPopup");
    center.addObserver(
        hub, [](PopoverManager& h, const Notification&) { h.showSharingSettings(); }, "ShowSharingSettings");
    center.addObserver(hub, &PopoverManager::showFontPicker, "ShowFontPicker");
    center.addObserver(hub, &PopoverManager::showColorPicker, "ShowColorPicker");
    center.addObserver(
        hub, [](PopoverManager& h, const Notification&) { h.hidePopover(); }, "HidePopOver");
    center.addObserver(
        hub, [](PopoverManager& h, const Notification&) { h.enableSharingButton(); }, "SharingFinished");
    center.addObserver(
        hub, [](PopoverManager& h, const Notification&) { h.showTutorial(); }, "Show Tutorial");
    return hub;
}

// Observers are removed first so no notification reaches a hub that is being torn down; the open
// popover is dismissed without animation.
PopoverManager::~PopoverManager() {
    NotificationCenter::defaultCenter().removeObserver(this);
    valueObject_ = {};
    sharingVC_ = nullptr;
    shareButton_ = nullptr;
    removeCustomPopover();
    if (infoAlertView_) {
        infoAlertView_->removeFromSuperview();
    }
}

// Each non-null view gets a fresh message box sized to its bounds, and the old box is taken off
// its previous view. A null view clears the root but leaves the existing box where it was.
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

// Each member is cleared before its dismiss call, so the photo picker's dismissal handler sees no
// current popover and does nothing. That is how a close done by the hub stays silent.
void PopoverManager::removeCustomPopover() {
    if (currentCustomPopover_) {
        auto popover = std::move(currentCustomPopover_);
        currentCustomPopover_ = nullptr;
        popover->dismissPopoverAnimated(false);
    }
    if (currentPopoverController_) {
        auto popover = std::move(currentPopoverController_);
        currentPopoverController_ = nullptr;
        popover->dismiss(false);
        // The picker may be the caller (a pick): let it go once the call has returned.
        RunLoop::main().post([popover, picker = std::move(imagePickerController_)] {});
        imagePickerController_ = nullptr;
    }
}

void PopoverManager::presentCustomPopover(const std::shared_ptr<View>& content, const std::string& title,
                                          const Rect& anchor, int direction) {
    auto controller = std::make_shared<ViewController>();
    controller->setView(content);
    presentCustomPopover(controller, title, anchor, direction);
}

// Storing the popover before presenting means callers such as showSharingSettings can reach it
// through currentCustomPopover_ right after this returns. The hub is the delegate, so a user's
// dismissal clears the field.
void PopoverManager::presentCustomPopover(const std::shared_ptr<ViewController>& controller,
                                          const std::string& title, const Rect& anchor, int direction) {
    auto popover = View::create<CustomPopover>(controller);
    popover->setDelegate(std::static_pointer_cast<CustomPopoverDelegate>(shared_from_this()));
    popover->setTitle(title);
    currentCustomPopover_ = popover;
    popover->presentPopoverFromRect(anchor, view_, direction, false);
}

// The posted object must be a dictionary holding "Frame" for the anchor and "Target" and
// "Selector" for okSelector. It stays in valueObject_ until OK, Cancel or a dismissal clears it.
void PopoverManager::showQuestionPopup(const Notification& notification) {
    removeCustomPopover();
    valueObject_ = notification.object;
    auto self = shared_from_this();
    auto question = std::make_shared<QuestionVC>();
    question->setOkSelector(TargetAction<>(self, &PopoverManager::okSelector));
    question->setCancelSelector(TargetAction<>(self, &PopoverManager::cancelSelector));
    question->setOkButtonTitle("Delete");
    question->setCancelButtonTitle("Cancel");
    presentCustomPopover(question, kQuestionTitle, anchorFrom(valueObject_), CustomPopover::ArrowUp);
}

void PopoverManager::okSelector() {
    // The copy keeps `name` and the target valid even if the performed action or the closing
    // resets valueObject_ while they are in use. A non-dictionary object, or a selector no
    // performer accepts, only closes the question.
    const NotificationObject value = valueObject_;
    if (value.kind() == NotificationObject::Kind::Dictionary) {
        const std::string& name = value.objectForKey("Selector").asString();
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

// Only a match clears the current popover, so the late dismissal of an older popover cannot drop a
// newer one; the question's object is dropped either way.
void PopoverManager::popoverControllerDidDismissPopover(CustomPopover& popover) {
    if (currentCustomPopover_.get() == &popover) {
        currentCustomPopover_ = nullptr;
    }
    valueObject_ = {};
}

void PopoverManager::enableSharingButton() {
    if (shareButton_) {
        shareButton_->setEnabled(true);
    }
}

void PopoverManager::hidePopover() {
    removeCustomPopover();
}

void PopoverManager::showSettings() {
    removeCustomPopover();
    // Services given by setSettingsServices win, and the standard set is used otherwise. A new
    // controller is built on every showing.
    auto settings = SettingsViewController::create(
        settingsServices_ ? *settingsServices_ : SettingsViewController::Services::standard());
    auto bar = notesToolBar_.lock();
    settings->beginAppearanceTransition(true, false);
    // With the notes toolbar gone the popover anchors to an empty rect.
    presentCustomPopover(settings, "Settings", bar ? bar->getActualFrameOfSettingsButton() : Rect(),
                         CustomPopover::ArrowUp);
    // On screen means laid out: the footer exists when the table hears it has appeared.
    settings->view()->layoutIfNeeded();
    settings->endAppearanceTransition();
}

void PopoverManager::showSharingSettings() {
    removeCustomPopover();
    auto self = shared_from_this();
    // The panel is built once and reused, so services set after its first showing are never used.
    if (!sharingVC_) {
        sharingVC_ = SharingViewController::create(
            sharingServices_ ? *sharingServices_ : SharingViewController::Services::standard());
        sharingVC_->setPrintButtonTouchSelector(
            SharingViewController::PrintHandler(self, &PopoverManager::showPrintViewForShareItem));
    }

    // The Share button is rebuilt on every showing and is enabled only while no sharing is
    // running; "SharingFinished" turns it back on.
    shareButton_ = View::create<Button>(ButtonType::Custom, Rect(Point{0, 0}, kShareButtonSize));
    shareButton_->setTitle("Share");
    shareButton_->setTitleFont(Font("Helvetica-Bold", 12));
    shareButton_->setTitleShadowColor(Color::fromWhite(0.05078125, 1));
    shareButton_->setTitleShadowOffset({0, -1});
    const Image normal = stretched("blue_btn.png");
    // Normal, selected and disabled share one image; only the highlighted state uses the pressed
    // image.
    for (const unsigned state : {ControlStateNormal, ControlStateSelected, ControlStateDisabled}) {
        shareButton_->setBackgroundImage(normal, state);
    }
    shareButton_->setBackgroundImage(stretched("blue_btn_over.png"), ControlStateHighlighted);
    shareButton_->addTarget(self, &PopoverManager::shareButtonTouchSelector, ControlEventTouchUpInside);
    shareButton_->setEnabled(!sharingVC_->isSharing());

    // The panel commits every surface's pending drawing before it shows.
    sharingVC_->viewWillAppear();
    const auto bar = pagesToolBar_.lock();
    presentCustomPopover(sharingVC_->view(), "Sharing", bar ? bar->getActualFrameOfSettingsButton() : Rect(),
                         CustomPopover::ArrowUp);
    // This relies on presentCustomPopover having just stored the new popover.
    currentCustomPopover_->setRightButton(shareButton_);
}

// Sharing starts before the popover closes, and the panel itself stays alive in sharingVC_.
void PopoverManager::shareButtonTouchSelector() {
    if (sharingVC_) {
        sharingVC_->share();
    }
    removeCustomPopover();
}

void PopoverManager::showFontPicker(const Notification& notification) {
    showPicker(notification, true);
}

void PopoverManager::showColorPicker(const Notification& notification) {
    showPicker(notification, false);
}

void PopoverManager::showPicker(const Notification& notification, bool font) {
    // The kind is read before closing, so asking again for the picker that is open just closes it.
    // Without a root view the open popover still closes.
    const auto shown = currentCustomPopover_ ? currentCustomPopover_->viewController()->view() : nullptr;
    const bool sameKind = font ? bool(std::dynamic_pointer_cast<FontPickerVC>(shown))
                               : bool(std::dynamic_pointer_cast<ColorPickerVC>(shown));
    removeCustomPopover();
    if (sameKind || !view_) {
        return; // a second request closes the picker
    }
    const Rect r = anchorFrom(notification.object);
    const double k = ToolsManager::sharedToolsManager().keyboardHeight();
    const double h = view_->frame().size.height;
    // The anchor's y is counted up from the bottom past the keyboard. For example, a view 1024
    // high, a keyboard 264 high and r.origin.y 40 give y = 1024 − 304 = 720, which is why the
    // arrow points down.
    const Rect anchor(r.origin.x, h - (k + r.origin.y), r.size.width, r.size.height);
    if (!font) {
        presentCustomPopover(View::create<ColorPickerVC>(Rect(Point{0, 0}, kPickerSize)), "Choose color",
                             anchor, CustomPopover::ArrowDown);
        return;
    }
    auto picker = View::create<FontPickerVC>(Rect(Point{0, 0}, kPickerSize));
    // The font picker preselects the font of the text box being edited, when that box has one.
    if (auto box = TextBoxEditing::current()) {
        const auto configuration = box->textBoxConfiguration();
        if (configuration && configuration->fontValue()) {
            picker->setSelectedFontTitle(configuration->fontValue()->name());
        }
    }
    presentCustomPopover(picker, "Choose font", anchor, CustomPopover::ArrowDown);
    // Layout comes before viewDidAppear so the picker's rows exist when it hears it is on screen.
    picker->layoutIfNeeded();
    picker->viewDidAppear();
}

void PopoverManager::showImagePicker() {
    removeCustomPopover();
    if (!view_) {
        return;
    }
    auto picker = View::create<PhotoPickerView>(Rect(Point{0, 0}, kPhotoPickerSize),
                                                platform::picturesLocation().value_or(std::string()));
    picker->setPhotoPicked(
        TargetAction<const std::string&>(shared_from_this(), &PopoverManager::didPickPhoto));
    auto popover = Popover::create(picker);
    std::weak_ptr<PopoverManager> weak = weak_from_this();
    // The handler holds the hub weakly, since the hub owns the popover that owns the handler. The
    // identity check ignores a popover that is no longer current.
    popover->setDidDismissHandler([weak](Popover& dismissed) {
        auto self = weak.lock();
        if (self && self->currentPopoverController_.get() == &dismissed) {
            // Closed by a touch outside: the picker goes, nothing is taken.
            RunLoop::main().post([keep = std::move(self->currentPopoverController_),
                                  picker = std::move(self->imagePickerController_)] {});
            self->currentPopoverController_ = nullptr;
            self->imagePickerController_ = nullptr;
            self->valueObject_ = {};
        }
    });
    // Both members are set before presenting so the dismissal handler and removeCustomPopover
    // recognise this popover.
    imagePickerController_ = picker;
    currentPopoverController_ = popover;
    const auto bar = pagesToolBar_.lock();
    popover->presentFromRect(bar ? bar->getActualFrameOfImageButton() : Rect(), view_,
                             PopoverArrowDirectionUp, true);
}

void PopoverManager::didPickPhoto(const std::string& path) {
    // The intake comes first; the picker, which is the caller here, is released on a later
    // run-loop turn by removeCustomPopover.
    PhotoIntake::intakePhoto(path);
    removeCustomPopover();
}

void PopoverManager::showPrintViewForShareItem(const std::shared_ptr<ShareItem>& item) {
    removeCustomPopover();
    std::weak_ptr<PopoverManager> weak = weak_from_this();
    // A weak capture keeps a print sheet that outlives the hub from keeping it alive; the status
    // goes to the sharing panel only if one exists.
    printController_->present(item, view_, [weak](bool completed) {
        if (auto self = weak.lock()) {
            self->printingEnded(completed);
        }
    });
}

void PopoverManager::printingEnded(bool completed) {
    if (sharingVC_) {
        sharingVC_->finishPrintingWithStatus(completed);
    }
}

void PopoverManager::showTutorial() {
    // blockerView_ stays set from showing until the close animation ends, so this guard refuses a
    // second tutorial during that whole span.
    if (!tutorialSource_ || !view_ || blockerView_) {
        return;
    }
    // The source is called on each accepted request; tutorial_ is weak because the view tree owns
    // the guide once it is added.
    auto tutorial = tutorialSource_();
    if (!tutorial) {
        return;
    }
    tutorial_ = tutorial;
    removeCustomPopover();
    blockerView_ = View::create<BlockerView>(view_->bounds());
    blockerView_->setBackgroundColor(Color::black());
    blockerView_->setAlpha(0);
    blockerView_->setAutoresizingMask(AutoresizingFlexibleSize);
    // The backdrop is added before the guide so the guide sits above it and receives touches.
    view_->addSubview(blockerView_);

    tutorial->setTarget(TargetAction<>(shared_from_this(), &PopoverManager::closeTutorialSelector));
    tutorial->setAutoresizingMask(AutoresizingFlexibleMargins);
    tutorial->setTransform(tutorial->transform().scaledBy(kTutorialStartScale, kTutorialStartScale));
    tutorial->setAlpha(0);
    tutorial->setCenter(view_->bounds().center());
    view_->addSubview(tutorial);
    tutorial->revert();
    const auto blocker = blockerView_;
    // The animation runs from scale 0.1 and alpha 0 to identity and full alpha, while the backdrop
    // darkens to 0.4.
    View::animate(kTutorialDuration, [tutorial, blocker] {
        tutorial->setTransform(AffineTransform::identity());
        tutorial->setAlpha(1);
        blocker->setAlpha(kTutorialBackdropAlpha);
    });
    log("Screen: tutorial");
}

void PopoverManager::closeTutorialSelector() {
    auto tutorial = tutorial_.lock();
    // Nothing happens when the guide has already gone or no backdrop is up.
    if (!tutorial || !blockerView_) {
        return;
    }
    const auto blocker = blockerView_;
    std::weak_ptr<PopoverManager> weak = shared_from_this();
    View::animate(
        kTutorialDuration,
        [tutorial, blocker] {
            tutorial->setTransform(tutorial->transform().scaledBy(kTutorialStartScale, kTutorialStartScale));
            tutorial->setAlpha(0);
            blocker->setAlpha(0);
        },
        [weak, tutorial, blocker](bool) {
            tutorial->removeFromSuperview();
            blocker->removeFromSuperview();
            // The field is cleared only if it still holds this backdrop and only once the
            // animation is done, which keeps showTutorial refused until the views are off screen.
            if (auto self = weak.lock(); self && self->blockerView_ == blocker) {
                self->blockerView_ = nullptr;
            }
            log("Tutorial closed");
        });
}

} // namespace scribora
