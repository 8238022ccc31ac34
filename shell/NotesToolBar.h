#pragma once
// The library's top bar: store, new notebook, settings and More buttons
// around the application's title. Every button first ends edit mode in the
// library, then calls the root controller's handler for it.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class NotesToolBar : public platform::View {
public:
    explicit NotesToolBar(const platform::Rect& frame = platform::Rect(0, 0, 1024, 44));

    // The bar's fixed size; the library lays its grid out below it.
    static platform::Size getActualSize() { return {1024, 44}; }
    // The settings button in the bar's superview, 44 high: where the
    // settings popover points.
    platform::Rect getActualFrameOfSettingsButton() const;

    void setStoreButtonTouchSelector(platform::TargetAction<> handler) { storeHandler_ = std::move(handler); }
    void setAddButtonTouchSelector(platform::TargetAction<> handler) { addHandler_ = std::move(handler); }
    void setSettingsButtonTouchSelector(platform::TargetAction<> handler) {
        settingsHandler_ = std::move(handler);
    }
    void setMoreButtonTouchSelector(platform::TargetAction<> handler) { moreHandler_ = std::move(handler); }

    // Button actions.
    void storeTouchSelector();
    void addNoteSelector();
    void settingsTouchSelector();
    void moreTouchSelector();

    const std::shared_ptr<platform::Button>& storeButton() const { return storeButton_; }
    const std::shared_ptr<platform::Button>& createNoteButton() const { return createNoteButton_; }
    const std::shared_ptr<platform::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<platform::Button>& moreButton() const { return moreButton_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::Button> makeTextButton(const char* title, void (NotesToolBar::*action)());

    std::shared_ptr<platform::ImageView> background_;
    std::shared_ptr<platform::Button> storeButton_;
    std::shared_ptr<platform::Button> createNoteButton_;
    std::shared_ptr<platform::Button> settingsButton_;
    std::shared_ptr<platform::Button> moreButton_;
    std::shared_ptr<platform::Label> titleLabel_;
    platform::TargetAction<> storeHandler_;
    platform::TargetAction<> addHandler_;
    platform::TargetAction<> settingsHandler_;
    platform::TargetAction<> moreHandler_;
};

} // namespace scribora
