#pragma once
// Presents the library's two modal panels, the notebook panel and the
// passcode panel, one at a time over a dimming backdrop on the root view:
// grows them out of the middle, swaps one for the other, takes their results
// and tells the rest of the application through "NotesUpdate",
// "SettingsClosed", "OpenNote" and "ShowSettingsForNote".
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class BlockerView;
class Note;
class NoteSettings;
class PasscodeSettings;

class SettingsManager : public std::enable_shared_from_this<SettingsManager> {
public:
    // Listens for "ShowSettingsForNote", "ShowPasscodeForNote" and
    // "ShowPasscodeForNoteSettings" while it lives.
    static std::shared_ptr<SettingsManager> create();

    // The root view; the panels and the backdrop are laid on it. Not retained.
    void setView(const std::shared_ptr<platform::View>& view) { view_ = view; }
    // The panels are kept by their owner; the manager becomes their target.
    void setNoteSettings(const std::shared_ptr<NoteSettings>& panel);
    void setPasscodeSettings(const std::shared_ptr<PasscodeSettings>& panel);
    // Or their owner makes and hands them over when one is first wanted.
    void setPanelMaker(std::function<void()> maker) { panelMaker_ = std::move(maker); }

    // A notebook to edit, or none for a new one.
    void showSettingsViewForNote(const std::shared_ptr<Note>& note);
    // Brings up the passcode panel in the state its caller has set.
    void showPasscodeView();
    // Asks for the notebook's passcode, then opens it ("OpenNote") or its
    // notebook panel ("ShowSettingsForNote").
    void showPasscodeForNote(const std::shared_ptr<Note>& note);
    void showPasscodeForNoteSettings(const std::shared_ptr<Note>& note);

    // The notebook panel's results.
    void cancelButtonTouchSelector();
    void saveButtonTouchSelector(bool edited);
    void setPasscodeSelector();
    void changePasscodeSelector();
    void removePasscodeSelector();
    // The passcode panel's results.
    void cancelPasscodeSelector();
    void acceptPasscodeSelector();
    void aprovePasscodeSelector();

    const std::shared_ptr<BlockerView>& blockerView() const { return blockerView_; }
    std::shared_ptr<Note> noteToCheck() const { return noteToCheck_.lock(); }

    static constexpr double kAnimationDuration = 0.5;
    static constexpr double kBackdropAlpha = 0.4;

private:
    SettingsManager() = default;
    void startChecking(const std::shared_ptr<Note>& note, bool openSettings);
    // The passcode panel in `state`, checking against the notebook panel's passcode.
    void askForPanelPasscode(std::int32_t state);
    BlockerView& backdropInFront();
    void removeBackdrop();
    void placeShrunk(platform::View& panel) const;
    void finishAccept(const std::optional<std::string>& storedForm);
    void makePanelsIfWanted();

    std::shared_ptr<BlockerView> blockerView_;
    std::weak_ptr<Note> noteToCheck_;
    bool checking_ = false; // a locked notebook is being asked for
    bool aproved_ = false;
    bool needToOpenSettings_ = false;
    std::weak_ptr<NoteSettings> noteSettings_;
    std::weak_ptr<PasscodeSettings> passcodeSettings_;
    std::function<void()> panelMaker_;
    std::weak_ptr<platform::View> view_;
    // Bumped by every transition, so the end of a superseded one changes nothing.
    std::uint64_t transition_ = 0;
    std::vector<platform::ObserverToken> observers_;
};

} // namespace scribora
