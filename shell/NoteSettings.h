#pragma once
// The "New Notebook" / "Edit Notebook" panel: a title, a category in the
// carousel and a paper in the strip, the passcode buttons, Create (or Save)
// and Cancel. It works on one notebook; nothing is written into it before
// Create or Save. Whether it creates or saves follows from whether it was
// handed a notebook.
//
// A category's papers are listed on a thread of its own; a newer listing
// cancels it and a generation number drops a result already on its way.
// Each thumbnail is loaded with its own path, so an unreadable one leaves a
// blank paper in its place instead of shifting the papers after it.
#include "platform/foundation/LatestOnlyWorker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TargetAction.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/PapersScrollView.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform

namespace scribora {

class HorizontalScrollView;
class InAppObject;
class Note;

class NoteSettings : public platform::View, public platform::TextFieldDelegate {
public:
    explicit NoteSettings(const platform::Rect& frame = platform::Rect(0, 0, 620, 584));
    ~NoteSettings() override;

    // A notebook to edit, or none for a new one on the last used paper.
    void setData(const std::shared_ptr<Note>& note);
    const std::shared_ptr<Note>& data() const { return data_; }
    bool isNewNote() const { return isNew_; }

    // Fill the panel from the notebook; run by the panel manager on showing.
    void update();
    void updatePasscode();

    // The working passcode: a stored form or none.
    const std::optional<std::string>& passcode() const { return passcode_; }
    void setPasscode(std::optional<std::string> storedForm) { passcode_ = std::move(storedForm); }

    // The panel manager's operations; save gets YES for an edited notebook,
    // NO for one just added to the registry.
    void setSaveSelector(platform::TargetAction<bool> action) { saveSelector_ = std::move(action); }
    void setCancelSelector(platform::TargetAction<> action) { cancelSelector_ = std::move(action); }
    void setSetPasscodeSelector(platform::TargetAction<> action) { setPasscodeSelector_ = std::move(action); }
    void setChangePasscodeSelector(platform::TargetAction<> action) {
        changePasscodeSelector_ = std::move(action);
    }
    void setRemovePasscodeSelector(platform::TargetAction<> action) {
        removePasscodeSelector_ = std::move(action);
    }

    void cancelButtonTouchSelector();
    void createButtonTouchSelector();
    void setPasscodeButtonTouchSelector();
    void changePasscode();
    void packButtonTouchSelector();
    void categorySelected(int index);
    void paperSelected(int index);
    void stateChangedSelector(const std::shared_ptr<InAppObject>& item);

    bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;

    int categoryIndex() const { return categoryIndex_; }
    int paperIndex() const { return paperIndex_; }
    bool isListing() const { return listing_.isRunning(); }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::TextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<HorizontalScrollView>& categoryScrollView() const { return categoryScrollView_; }
    const std::shared_ptr<PapersScrollView>& papersScrollView() const { return papersScrollView_; }
    const std::shared_ptr<platform::Button>& createButton() const { return createButton_; }
    const std::shared_ptr<platform::Button>& setPasscodeButton() const { return setPasscode_; }
    const std::shared_ptr<platform::Button>& changePasscodeButton() const { return changePasscode_; }
    const std::shared_ptr<platform::View>& packView() const { return packView_; }
    const std::shared_ptr<platform::Label>& packTitleLabel() const { return packTitleLabel_; }
    const std::shared_ptr<platform::Button>& packButton() const { return packButton_; }

    static constexpr const char* kUntitled = "Untitled Notebook";

protected:
    void didCreate() override;

private:
    struct Listing;
    void initPackView();
    void startListing(int category);
    void stopListing();
    void searchFinished(std::vector<PapersScrollView::Entry> entries, std::vector<std::string> thumbPaths,
                        int category);
    std::string categoryTitle(int index) const;

    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::TextField> titleTextField_;
    std::shared_ptr<HorizontalScrollView> categoryScrollView_;
    std::shared_ptr<PapersScrollView> papersScrollView_;
    int categoryIndex_ = 0;
    int paperIndex_ = 0;
    std::shared_ptr<platform::Button> createButton_;
    std::shared_ptr<platform::Button> setPasscode_;
    std::shared_ptr<platform::Button> changePasscode_;
    std::shared_ptr<platform::View> packView_;
    std::shared_ptr<platform::Label> packTitleLabel_;
    std::shared_ptr<platform::Button> packButton_;

    struct ListedPapers {
        std::vector<PapersScrollView::Entry> entries;
        std::vector<std::string> paths;
    };
    // Reads the thumbnails of the category shown; a newer category cancels it.
    platform::LatestOnlyWorker<ListedPapers> listing_;
    int listedCategory_ = -1;
    std::vector<std::string> listedThumbPaths_; // aligned with the strip's entries

    std::shared_ptr<Note> data_;
    bool isNew_ = true;
    std::weak_ptr<InAppObject> currentObject_;
    std::optional<std::string> passcode_;
    platform::ObserverToken statusObserver_;

    platform::TargetAction<bool> saveSelector_;
    platform::TargetAction<> cancelSelector_;
    platform::TargetAction<> setPasscodeSelector_;
    platform::TargetAction<> changePasscodeSelector_;
    platform::TargetAction<> removePasscodeSelector_;
};

} // namespace scribora
