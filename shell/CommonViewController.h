#pragma once
// The root screen: the library of notebooks in the column grid under the
// library bar, with the search bar pulled down from above the first row. It
// opens a notebook into the notebook view and finishes closing it (writing
// the notebook), follows the registry's updates, passes rotation on, and
// flips the store and the More screen in and out.
//
// Screens that other parts of the application provide plug in here: the
// notebook view through setNotebookViewFactory(), the store through
// setStoreViewFactory(). Until one is set, its entry point logs one line and
// leaves the library as it was. The store and the More screen are made the
// first time they open.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewTransition.h"
#include "shell/QVColumnTableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}

namespace scribora {

class MoreView;
class Note;
class NoteCell;
class NoteSettings;
class NotesToolBar;
class PagesToolBar;
class PasscodeSettings;
class PopoverManager;
class SearchBar;
class SettingsManager;
class Tutorial;

// What the library needs of an open notebook view.
class OpenNotebookView {
public:
    virtual ~OpenNotebookView() = default;
    virtual std::shared_ptr<platform::View> view() const = 0;
    // Called once its view is in the library's view: opens the notebook.
    virtual void show() {}
    // Quitting: stores the page thumbnail and commits the drawing at once,
    // without the closing animation; the library then writes the notebook.
    virtual void commitForQuit() = 0;
    virtual void setFromRect(const platform::Rect& rect) { (void)rect; }
    virtual void willRotateToFrame(const platform::Rect& frame, double duration) {
        (void)frame;
        (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(platform::InterfaceOrientation from) { (void)from; }
    virtual void didReceiveMemoryWarning() {}
    // Its editor bar, where the sharing popover and the photo picker point.
    virtual std::shared_ptr<PagesToolBar> pagesToolBar() const { return nullptr; }
    // "n/m" while page n of m is shown and takes touches, "grid" for the
    // page grid, "moving" while it opens, turns or closes.
    virtual std::string shownPage() const { return "moving"; }
    // Whether the page-turn arrows take taps (not while a drawing's undo
    // snapshot is being written).
    virtual bool canTurn() const { return false; }
};

// Everything the notebook view is handed when a notebook opens. It shows the
// notebook, ends `opening` (the library's "Opening Notebook..." overlay) once
// it has opened and, when the user closes it, commits and calls `close`
// (the library's removePagesControllerSelector) with the block of its
// "Saving Notebook..." overlay, which the library ends once the notebook is written.
struct NotebookViewRequest {
    std::shared_ptr<Note> note;
    platform::Rect frame;
    platform::Rect fromRect;
    std::vector<std::shared_ptr<platform::View>> itemsToHide;
    std::function<void(platform::ScreenBlock saving)> close;
    platform::ScreenBlock opening;
};

class CommonViewController : public platform::ViewController,
                             public QVColumnTableViewDataSource,
                             public QVColumnTableViewDelegate {
public:
    using Notes = std::vector<std::shared_ptr<Note>>;
    using NotebookViewFactory = std::function<std::shared_ptr<OpenNotebookView>(const NotebookViewRequest&)>;

    // Registers for the library's events and makes the popover hub.
    static std::shared_ptr<CommonViewController> create();
    ~CommonViewController() override;

    // Plug-in points.
    void setNotebookViewFactory(NotebookViewFactory factory) { notebookViewFactory_ = std::move(factory); }
    void setStoreViewFactory(std::function<std::shared_ptr<platform::View>()> factory) {
        storeViewFactory_ = std::move(factory);
    }

    // View lifecycle
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return true; }
    void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                          double duration) override;
    void didRotateFromInterfaceOrientation(platform::InterfaceOrientation fromOrientation) override;
    void didReceiveMemoryWarning() override;

    // Grid data source and delegate
    int numberOfPositionsInColumnTableView(QVColumnTableView& tableView) override;
    std::shared_ptr<QVColumnTableViewCell> cellForPositionAtIndex(QVColumnTableView& tableView,
                                                                  int position) override;
    unsigned answeredOperations() const override;
    void movePositionAtIndex(QVColumnTableView& tableView, int position, int toIndex) override;
    void didSelectPositionAtIndex(QVColumnTableView& tableView, int position) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

    // Handlers
    void searchComplete(const Notes& notes);
    void addButtonTouchSelector();
    void settingsButtonTouchSelector();
    void moreButtonTouchSelector();
    void storeButtonTouchSelector();
    void closeView(const std::shared_ptr<platform::View>& view);
    void removePagesControllerSelector(platform::ScreenBlock saving = {});
    void addView(const std::shared_ptr<platform::View>& view, platform::AnimationTransition transition);
    void removeView(const std::shared_ptr<platform::View>& view, platform::AnimationTransition transition);

    // Opening
    void showNote(const std::shared_ptr<Note>& note, const std::shared_ptr<NoteCell>& cell);
    void showNoteAfterDelay(const std::shared_ptr<Note>& note, const std::weak_ptr<NoteCell>& cell);

    // Quitting with a notebook open: closes it through the usual path and
    // waits until its archive is on disk.
    void saveOpenNotebookNow();

    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

    const Notes& dataProvider() const { return dataProvider_; }
    void setDataProvider(Notes notes) { dataProvider_ = std::move(notes); }
    const std::shared_ptr<QVColumnTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<NotesToolBar>& notesToolBar() const { return notesToolBar_; }
    const std::shared_ptr<SearchBar>& searchView() const { return searchView_; }
    const std::shared_ptr<PopoverManager>& popoverManager() const { return popoverManager_; }
    const std::shared_ptr<SettingsManager>& settingsManager() const { return settingsManager_; }
    // The welcome guide, built when first asked for.
    const std::shared_ptr<Tutorial>& tutorial();
    const std::shared_ptr<platform::View>& storeView() const { return storeView_; }
    const std::shared_ptr<OpenNotebookView>& pagesController() const { return pagesController_; }
    const std::shared_ptr<MoreView>& moreView() const { return moreView_; }
    bool canSearch() const { return canSearch_; }
    // What is shown: "notebook", "store", "More" or "library"; and the
    // notebook view's page ("-" without one).
    std::string shownScreen() const;
    std::string shownPage() const;
    bool canTurnPage() const { return pagesController_ && pagesController_->canTurn(); }
    int currentCellIndex() const { return currentCellIndex_; }

    static constexpr double kRowHeight = 332;
    static constexpr double kMinimumColumnWidth = 256;
    static constexpr double kOpenDelay = 0.1;

private:
    CommonViewController() = default;
    void changeTool(const platform::Notification&);
    void notesUpdateSelector(const platform::Notification& notification);
    void notesEditModeChanged(const platform::Notification&);
    void openNote(const platform::Notification& notification);
    void settingsClosed(const platform::Notification&);
    void observeEditMode();
    void reloadFromRegistry();
    void handOverToNotebookView(const std::shared_ptr<Note>& note, const platform::Rect& fromRect);
    void stayInLibrary();
    void finishClosing();
    void flip(platform::AnimationTransition transition, const std::function<void()>& change);
    std::shared_ptr<NoteCell> cellAt(int position);
    void logScreen() const;

    std::shared_ptr<platform::ImageView> backgroundImageView_;
    std::shared_ptr<NotesToolBar> notesToolBar_;
    std::shared_ptr<SearchBar> searchView_;
    std::shared_ptr<SettingsManager> settingsManager_;
    std::shared_ptr<PopoverManager> popoverManager_;
    // The panel manager only points at its panels; they live as long as this controller.
    std::shared_ptr<NoteSettings> noteSettings_;
    std::shared_ptr<PasscodeSettings> passcodeSettings_;
    // Built once; the hub shows it and only points at it.
    std::shared_ptr<Tutorial> tutorial_;
    std::shared_ptr<QVColumnTableView> tableView_;
    std::function<std::shared_ptr<platform::View>()> storeViewFactory_;
    std::shared_ptr<platform::View> storeView_;
    std::shared_ptr<MoreView> moreView_;
    Notes dataProvider_;
    bool canSearch_ = false;
    std::weak_ptr<NoteCell> currentCell_;
    int currentCellIndex_ = 0;
    std::shared_ptr<OpenNotebookView> pagesController_;
    // The overlay of the notebook being opened, until the notebook view takes it.
    platform::ScreenBlock openingBlock_;
    // The notebook view's "Saving Notebook...", ended once the notebook is written.
    platform::ScreenBlock closingBlock_;
    bool needToOpenCreatedNote_ = false;
    int positionToScroll_ = 0;
    bool rotatedOnce_ = false;
    NotebookViewFactory notebookViewFactory_;
};

} // namespace scribora
