#pragma once
// The editor bar at the top of the notebook view: home, share, undo and redo,
// the six tool buttons (tags 2 to 7 = their tool types) with colour marks for
// the pen and the marker, and a title that replaces the tools while the page
// grid shows (state 1). For the pen, the marker and the eraser it drops the
// brush or eraser panel from behind itself; while a panel is down the bar
// stretches over the whole notebook view, so a touch anywhere outside the
// panel's controls ends on the bar and raises the panel.
//
// It writes the selected tool into the tool state and follows "ToolChanged",
// "ToolColorChanged", "EnableUndoButton", "EnableRedoButton",
// "DisableTurnButtons" and "EnableTurnButtons". Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class BrushSettings;
class ClearSettings;
class ToolsSettings;

class PagesToolBar : public platform::View {
public:
    static const char* const kShowSharingSettingsNotification; // "ShowSharingSettings"
    static const char* const kToolbarBeginShowNotification;    // "ToolbarBeginShow"
    static const char* const kToolbarEndShowNotification;      // "ToolbarEndShow"
    static constexpr double kHeight = 44;
    static constexpr double kPanelDuration = 0.5;
    static constexpr double kMarkFadeDuration = 0.2;
    enum State { StateEditor = 0, StatePageGrid = 1 };

    // 1024 × 44 whatever the orientation: what the editor lays out from.
    static platform::Size getActualSize();

    explicit PagesToolBar(const platform::Rect& frame);

    void setBrushSettings(std::shared_ptr<BrushSettings> panel) { brushSettings_ = std::move(panel); }
    const std::shared_ptr<BrushSettings>& brushSettings() const { return brushSettings_; }
    void setClearSettings(std::shared_ptr<ClearSettings> panel) { clearSettings_ = std::move(panel); }
    const std::shared_ptr<ClearSettings>& clearSettings() const { return clearSettings_; }

    // The notebook view's handlers; an unset one is not performed.
    void setHomeButtonTouchSelector(platform::TargetAction<> handler) {
        homeButtonTouchSelector_ = std::move(handler);
    }
    void setUndoButtonTouchSelector(platform::TargetAction<> handler) {
        undoButtonTouchSelector_ = std::move(handler);
    }
    void setRedoButtonTouchSelector(platform::TargetAction<> handler) {
        redoButtonTouchSelector_ = std::move(handler);
    }

    // 0 editor, 1 page grid: fades the tools out or in around the title.
    void setState(int state);
    int state() const { return state_; }

    // The buttons: each raises a panel that is down before it acts.
    void homeSelector();
    void undoSelector();
    void redoSelector();
    // Posts "ShowSharingSettings".
    void settingsSelector();
    void selectToolSelector(platform::Button& sender);
    void selectTool(int toolType);

    // Drop and raise the panel (0.5 s each).
    void showSettingsView();
    void hideSettingsView();

    // A button's frame in the bar's superview, 44 high: where popovers point.
    platform::Rect getActualFrameOfSettingsButton() const;
    platform::Rect getActualFrameOfImageButton() const;

    // Followers of the tool state and the painting surface.
    void changeTool();
    void changeToolsColor();
    void enableUndoButton(bool enabled);
    void enableRedoButton(bool enabled);
    void disableTurnButtons();
    void enableTurnButtons();

    // The panel that is down (or dropping, or rising); none when all are up.
    const std::shared_ptr<ToolsSettings>& panelDown() const { return viewToHide_; }
    const std::shared_ptr<platform::Button>& homeButton() const { return homeButton_; }
    const std::shared_ptr<platform::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<platform::Button>& undoButton() const { return undoButton_; }
    const std::shared_ptr<platform::Button>& redoButton() const { return redoButton_; }
    const std::shared_ptr<platform::Button>& cutButton() const { return cutButton_; }
    const std::vector<std::shared_ptr<platform::Button>>& dynamicButtons() const { return dynamicButtons_; }
    const std::vector<std::shared_ptr<platform::View>>& dynamicViews() const { return dynamicViews_; }
    const std::shared_ptr<platform::View>& penColorView() const { return penColorView_; }
    const std::shared_ptr<platform::View>& markerColorView() const { return markerColorView_; }
    const std::shared_ptr<platform::View>& pencilColorView() const { return pencilColorView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    void buildLayout();
    void observe();
    std::shared_ptr<platform::Button> makeButton(const platform::Rect& frame, const char* image,
                                                 const char* pressedImage,
                                                 const char* disabledImage = nullptr);
    // The panel of a drawing tool: eraser panel for the eraser, brush panel otherwise.
    std::shared_ptr<ToolsSettings> panelForTool(int toolType) const;
    // Raises the panel that is down and keeps it up.
    void closeSettingsView();
    platform::Rect frameInSuperview(const platform::View& button) const;
    std::vector<std::shared_ptr<platform::View>> fadingControls() const;

    std::shared_ptr<platform::ImageView> bgImageView_;
    std::shared_ptr<platform::Button> homeButton_;
    std::shared_ptr<platform::Button> settingsButton_;
    std::shared_ptr<platform::Button> undoButton_;
    std::shared_ptr<platform::Button> redoButton_;
    std::shared_ptr<platform::View> pencilColorView_;
    std::shared_ptr<platform::View> penColorView_;
    std::shared_ptr<platform::View> markerColorView_;
    std::vector<std::shared_ptr<platform::Button>> dynamicButtons_;
    std::vector<std::shared_ptr<platform::View>> dynamicViews_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> cutButton_;
    std::shared_ptr<ToolsSettings> viewToShow_;
    std::shared_ptr<ToolsSettings> viewToHide_;
    bool needToSetType_ = false;
    bool raising_ = false;
    // Tells a finished panel move or state fade whether it is still the latest.
    unsigned panelMove_ = 0;
    unsigned stateChange_ = 0;
    std::shared_ptr<ClearSettings> clearSettings_;
    int state_ = StateEditor;
    std::shared_ptr<BrushSettings> brushSettings_;
    platform::TargetAction<> homeButtonTouchSelector_;
    platform::TargetAction<> undoButtonTouchSelector_;
    platform::TargetAction<> redoButtonTouchSelector_;
    std::vector<platform::ObserverToken> observers_;
};

} // namespace scribora
