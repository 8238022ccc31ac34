/*
 * Shows the notebook panel and the passcode panel, one at a time, over a shared backdrop on a root
 * view that is held only weakly. Notifications registered in create reach showSettingsViewForNote
 * and startChecking, and the panels' buttons call the selector methods, each of which animates one
 * panel out and another in. Each transition bumps transition_, and a completion does its removals
 * only if no later transition has started since, so the end of a superseded exit cannot remove a
 * panel the next one shows. The state of a passcode check is set in startChecking, and it is read
 * and reset in cancelPasscodeSelector's completion.
 */
#include "shell/SettingsManager.h"

#include "editor/BlockerView.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "shell/NoteSettings.h"
#include "shell/PasscodeSettings.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using namespace platform;

namespace {

// The panel's look at the start of its entry and the end of its exit.
void shrinkAway(View& panel) {
    // The current transform is scaled, not replaced, so the shrink applies on top of any transform
    // the panel holds; each entry sets identity again.
    panel.setTransform(panel.transform().scaledBy(0.1, 0.1));
    panel.setAlpha(0);
}

} // namespace

// The constructor is private, so every manager is owned by a shared_ptr, which the weak pointers
// and the shared_from_this calls below need.
std::shared_ptr<SettingsManager> SettingsManager::create() {
    auto manager = std::shared_ptr<SettingsManager>(new SettingsManager());
    // The observers capture only this weak pointer, so the notification centre does not keep the
    // manager alive, and a notification that arrives after it is gone does nothing.
    std::weak_ptr<SettingsManager> weak = manager;
    // Captures by reference, which is sound only because observe is called within create.
    auto observe = [&](const char* name, void (SettingsManager::*handler)(const std::shared_ptr<Note>&)) {
        // The tokens are kept in observers_, which ties each registration to the manager's
        // lifetime.
        manager->observers_.push_back(NotificationCenter::defaultCenter().addObserverForName(
            name, [weak, handler](const Notification& notification) {
                if (auto self = weak.lock()) {
                    ((*self).*handler)(notification.object.asObject<Note>());
                }
            }));
    };
    observe("ShowSettingsForNote", &SettingsManager::showSettingsViewForNote);
    observe("ShowPasscodeForNote", &SettingsManager::showPasscodeForNote);
    observe("ShowPasscodeForNoteSettings", &SettingsManager::showPasscodeForNoteSettings);
    return manager;
}

// Held weakly, so a null panel or one its owner released simply makes the show methods return
// early.
void SettingsManager::setNoteSettings(const std::shared_ptr<NoteSettings>& panel) {
    noteSettings_ = panel;
    if (!panel) {
        return;
    }
    auto self = shared_from_this();
    panel->setCancelSelector(TargetAction<>(self, &SettingsManager::cancelButtonTouchSelector));
    panel->setSaveSelector(TargetAction<bool>(self, &SettingsManager::saveButtonTouchSelector));
    panel->setSetPasscodeSelector(TargetAction<>(self, &SettingsManager::setPasscodeSelector));
    panel->setChangePasscodeSelector(TargetAction<>(self, &SettingsManager::changePasscodeSelector));
    panel->setRemovePasscodeSelector(TargetAction<>(self, &SettingsManager::removePasscodeSelector));
}

// As with setNoteSettings, the panel's three buttons are routed to this manager's passcode
// selectors.
void SettingsManager::setPasscodeSettings(const std::shared_ptr<PasscodeSettings>& panel) {
    passcodeSettings_ = panel;
    if (!panel) {
        return;
    }
    auto self = shared_from_this();
    panel->setCancelSelector(TargetAction<>(self, &SettingsManager::cancelPasscodeSelector));
    panel->setChangeSelector(TargetAction<>(self, &SettingsManager::acceptPasscodeSelector));
    panel->setAproveSelector(TargetAction<>(self, &SettingsManager::aprovePasscodeSelector));
}

// Builds the backdrop lazily, sized to the root bounds (or an empty rect with no root view), and
// makes it resize with the root. Callers fade it in from alpha 0.
BlockerView& SettingsManager::backdropInFront() {
    auto view = view_.lock();
    if (!blockerView_) {
        blockerView_ = View::create<BlockerView>(view ? view->bounds() : Rect());
        blockerView_->setBackgroundColor(Color::black());
        blockerView_->setAutoresizingMask(AutoresizingFlexibleSize);
        blockerView_->setAlpha(0);
    }
    // Reset on reuse too, so a backdrop left in place after a check (alpha 0, see
    // cancelPasscodeSelector) fades in again from transparent.
    blockerView_->setAlpha(0);
    if (view) {
        // An existing backdrop is only moved to the front; otherwise it is added, so it always
        // lies above what is already shown.
        if (blockerView_->superview() == view) {
            view->bringSubviewToFront(blockerView_);
        } else {
            view->addSubview(blockerView_);
        }
    }
    return *blockerView_;
}

// Dropping the pointer makes the next backdropInFront build a fresh view.
void SettingsManager::removeBackdrop() {
    if (blockerView_) {
        blockerView_->removeFromSuperview();
        blockerView_.reset();
    }
}

// Panels start shrunk and transparent at the root's centre, truncated to whole points: bounds 767
// wide gives a midX of 383.5, which becomes 383. With no root view the panel is shrunk but not
// placed.
void SettingsManager::placeShrunk(View& panel) const {
    shrinkAway(panel);
    if (auto view = view_.lock()) {
        const Rect bounds = view->bounds();
        panel.setCenter(Point{std::trunc(bounds.midX()), std::trunc(bounds.midY())});
        view->addSubview(panel.shared_from_this());
    }
}

// The maker runs only when no panel is alive. It is moved out and the member cleared first, so it
// runs at most once, and a maker it sets from inside is kept.
void SettingsManager::makePanelsIfWanted() {
    if (panelMaker_ && noteSettings_.expired() && passcodeSettings_.expired()) {
        const auto maker = std::move(panelMaker_);
        panelMaker_ = nullptr;
        maker();
    }
}

// The panel gets its note before update and updatePasscode, so both read the new notebook. With no
// panel even after the maker, nothing is shown.
void SettingsManager::showSettingsViewForNote(const std::shared_ptr<Note>& note) {
    makePanelsIfWanted();
    auto panel = noteSettings_.lock();
    if (!panel) {
        return;
    }
    // Invalidates any pending completion, such as an earlier close, so it cannot remove this panel
    // or the backdrop.
    ++transition_;
    // The backdrop is held strongly for the animation, so it lives on even if removeBackdrop runs
    // in the meantime.
    auto backdrop = std::static_pointer_cast<BlockerView>(backdropInFront().shared_from_this());
    panel->setData(note);
    placeShrunk(*panel);
    panel->update();
    panel->updatePasscode();
    View::animate(
        kAnimationDuration,
        [panel, backdrop] {
            panel->setTransform(AffineTransform::identity());
            panel->setAlpha(1);
            backdrop->setAlpha(kBackdropAlpha);
        },
        [](bool) { log("Panel: notebook"); });
}

// Panel and backdrop are captured now, so the completion removes exactly the objects that were
// faded. "SettingsClosed" is posted only if no later transition superseded this one.
void SettingsManager::cancelButtonTouchSelector() {
    auto panel = noteSettings_.lock();
    auto backdrop = blockerView_;
    const std::uint64_t transition = ++transition_;
    std::weak_ptr<SettingsManager> weak = shared_from_this();
    View::animate(
        kAnimationDuration,
        [panel, backdrop] {
            if (panel) {
                shrinkAway(*panel);
            }
            if (backdrop) {
                backdrop->setAlpha(0);
            }
        },
        [weak, panel, transition](bool) {
            auto self = weak.lock();
            if (!self || self->transition_ != transition) {
                return; // another panel took the screen meanwhile
            }
            if (panel) {
                panel->removeFromSuperview();
            }
            self->removeBackdrop();
            NotificationCenter::defaultCenter().postNotificationName("SettingsClosed");
        });
}

// "NotesUpdate" goes out only for an edited panel that holds a note. Edit mode is turned off in
// every case, and the panel then closes along the cancel path, which posts "SettingsClosed".
void SettingsManager::saveButtonTouchSelector(bool edited) {
    auto panel = noteSettings_.lock();
    if (edited && panel && panel->data()) {
        NotificationCenter::defaultCenter().postNotificationName("NotesUpdate", panel->data());
    }
    NotesManager::sharedNotesManager().setEditNotesMode(false);
    cancelButtonTouchSelector();
}

// Uses the current backdrop without placing a new one, so it relies on the notebook panel or
// startChecking having placed it. The notebook panel shrinks while the passcode panel grows; the
// completion removes the notebook panel and truncates the passcode frame to whole points, so an
// origin x of 100.6 becomes 100.
void SettingsManager::showPasscodeView() {
    auto passcode = passcodeSettings_.lock();
    if (!passcode) {
        return;
    }
    logAnalyticsEvent("Выбрали Settings");
    const std::uint64_t transition = ++transition_;
    auto notePanel = noteSettings_.lock();
    auto backdrop = blockerView_;
    placeShrunk(*passcode);
    std::weak_ptr<SettingsManager> weak = shared_from_this();
    View::animate(
        kAnimationDuration,
        [notePanel, passcode, backdrop] {
            if (notePanel) {
                shrinkAway(*notePanel);
            }
            passcode->setTransform(AffineTransform::identity());
            passcode->setAlpha(1);
            if (backdrop) {
                backdrop->setAlpha(kBackdropAlpha);
            }
        },
        [weak, notePanel, passcode, transition](bool) {
            auto self = weak.lock();
            if (!self || self->transition_ != transition) {
                return;
            }
            if (notePanel) {
                notePanel->removeFromSuperview();
            }
            log("Panel: passcode");
            const Rect frame = passcode->frame();
            passcode->setFrame(Rect(std::trunc(frame.origin.x), std::trunc(frame.origin.y),
                                    std::trunc(frame.size.width), std::trunc(frame.size.height)));
        });
}

void SettingsManager::setPasscodeSelector() {
    if (auto passcode = passcodeSettings_.lock()) {
        // Creating a passcode has nothing to check against.
        passcode->setState(PasscodeSettings::Create);
        passcode->setPasscodeToCheck(std::nullopt);
        showPasscodeView();
    }
}

void SettingsManager::changePasscodeSelector() {
    askForPanelPasscode(PasscodeSettings::Change);
}

void SettingsManager::removePasscodeSelector() {
    askForPanelPasscode(PasscodeSettings::Remove);
}

// Change and remove must first match the notebook panel's current passcode, which may be a stored
// form set by an earlier accept. Both panels must exist.
void SettingsManager::askForPanelPasscode(std::int32_t state) {
    auto passcode = passcodeSettings_.lock();
    auto notePanel = noteSettings_.lock();
    if (passcode && notePanel) {
        passcode->setState(state);
        passcode->setPasscodeToCheck(notePanel->passcode());
        showPasscodeView();
    }
}

void SettingsManager::acceptPasscodeSelector() {
    auto passcode = passcodeSettings_.lock();
    // A missing passcode panel or an empty answer both take the removal path.
    const std::optional<std::string> digits = passcode ? passcode->passcode() : std::nullopt;
    if (!digits) {
        finishAccept(std::nullopt); // a removal
        return;
    }
    // Only the stored form reaches the notebook panel, never the digits. The
    // digest takes tens of milliseconds, so it is made on a worker while the
    // passcode panel takes no touches.
    passcode->setUserInteractionEnabled(false);
    std::weak_ptr<SettingsManager> weak = shared_from_this();
    // The init-capture copies the digits into the task. The worker computes the stored form,
    // zeroes its copy and posts the result to the main run loop. If the manager is gone by then,
    // the result is dropped.
    Dispatch::globalQueue(QueuePriority::High).async([digits = *digits, weak]() mutable {
        std::string stored = Note::storedFormOfPasscode(digits);
        std::fill(digits.begin(), digits.end(), '\0');
        RunLoop::main().post([stored = std::move(stored), weak] {
            if (auto self = weak.lock()) {
                self->finishAccept(stored);
            }
        });
    });
}

// nullopt clears the notebook panel's passcode. Touches are enabled again before returning to the
// notebook panel.
void SettingsManager::finishAccept(const std::optional<std::string>& storedForm) {
    if (auto notePanel = noteSettings_.lock()) {
        notePanel->setPasscode(storedForm);
        notePanel->updatePasscode();
    }
    if (auto passcode = passcodeSettings_.lock()) {
        passcode->setUserInteractionEnabled(true);
    }
    cancelPasscodeSelector();
}

void SettingsManager::aprovePasscodeSelector() {
    // Read in cancelPasscodeSelector's completion to decide whether the checked notebook is
    // opened.
    aproved_ = true;
    cancelPasscodeSelector();
}

// There are two exits. While checking, the backdrop fades and no notebook panel returns; otherwise
// the notebook panel is added again on top and grows back. checking is copied first because the
// completion resets checking_.
void SettingsManager::cancelPasscodeSelector() {
    auto passcode = passcodeSettings_.lock();
    auto notePanel = noteSettings_.lock();
    auto view = view_.lock();
    const bool checking = checking_;
    if (!checking && notePanel && view) {
        // showPasscodeView's completion took the notebook panel off the root view.
        view->addSubview(notePanel);
    }
    auto backdrop = blockerView_;
    const std::uint64_t transition = ++transition_;
    std::weak_ptr<SettingsManager> weak = shared_from_this();
    View::animate(
        kAnimationDuration,
        [passcode, notePanel, backdrop, checking] {
            if (passcode) {
                shrinkAway(*passcode);
            }
            if (checking) {
                if (backdrop) {
                    backdrop->setAlpha(0);
                }
            } else if (notePanel) {
                notePanel->setTransform(AffineTransform::identity());
                notePanel->setAlpha(1);
            }
        },
        [weak, passcode, transition, checking](bool) {
            auto self = weak.lock();
            if (!self || self->transition_ != transition) {
                return;
            }
            if (passcode) {
                passcode->removeFromSuperview();
            }
            if (!checking) {
                log("Panel: notebook");
            }
            // The check state is read and cleared before the branch, so a cancelled check leaves
            // nothing behind for the next one.
            auto note = self->noteToCheck_.lock();
            const bool aproved = self->aproved_;
            const bool openSettings = self->needToOpenSettings_;
            self->aproved_ = false;
            self->noteToCheck_.reset();
            self->checking_ = false;
            if (!aproved) {
                return;
            }
            // This notification comes back to showSettingsViewForNote through create's observer,
            // and that call fades the backdrop in again.
            if (openSettings && note) {
                // The backdrop, at alpha 0, stays for the notebook panel.
                NotificationCenter::defaultCenter().postNotificationName("ShowSettingsForNote", note);
                return;
            }
            self->removeBackdrop();
            if (note) {
                NotificationCenter::defaultCenter().postNotificationName("OpenNote", note);
            }
        });
}

// Needs a note and a passcode panel, making the panels if wanted. The transparent backdrop is put
// in front first, because showPasscodeView only fades in a backdrop that already exists.
void SettingsManager::startChecking(const std::shared_ptr<Note>& note, bool openSettings) {
    makePanelsIfWanted();
    auto passcode = passcodeSettings_.lock();
    if (!note || !passcode) {
        return;
    }
    backdropInFront();
    aproved_ = false;
    needToOpenSettings_ = openSettings;
    noteToCheck_ = note;
    checking_ = true;
    passcode->setState(PasscodeSettings::Check);
    passcode->setPasscodeToCheck(note->passcode());
    showPasscodeView();
}

// The two entry points differ only in openSettings and in logging analytics.
void SettingsManager::showPasscodeForNote(const std::shared_ptr<Note>& note) {
    logAnalyticsEvent("Passcode Used");
    startChecking(note, false);
}

void SettingsManager::showPasscodeForNoteSettings(const std::shared_ptr<Note>& note) {
    startChecking(note, true);
}

} // namespace scribora
