/*
 * Runs the library screen: a column grid of notebooks fed from dataProvider_, a toolbar, a
 * pull-down search bar, and the store, More and notebook views opened over it. Opening a notebook
 * raises a ScreenBlock, waits kOpenDelay, and hands the note to the notebook view factory, which
 * takes over that block. Closing comes back through removePagesControllerSelector. It stores the
 * note on the storage queue and only then tears the notebook view down in finishClosing. Edit-mode
 * observation is dropped while a notebook is open and restored when it closes.
 */
#include "shell/CommonViewController.h"

#include "editor/ToolsManager.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StorageQueue.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "promotion/more/MoreView.h"
#include "sharing/EmailSharer.h"
#include "sharing/ProcessingManager.h"
#include "sharing/TwitterSharer.h"
#include "shell/NoteCell.h"
#include "shell/NoteSettings.h"
#include "shell/NotesToolBar.h"
#include "shell/PageImageCell.h"
#include "shell/PasscodeSettings.h"
#include "shell/PopoverManager.h"
#include "shell/SearchBar.h"
#include "shell/SettingsManager.h"
#include "shell/StoreVC.h"
#include "shell/Tutorial.h"

#include <algorithm>

namespace scribora {

using namespace platform;

namespace {

// One reuse identifier for every notebook cell, used both to dequeue and to create cells in
// cellForPositionAtIndex.
constexpr const char* kNotebookCellIdentifier = "CellID";
constexpr double kFlipDuration = 0.5;

void post(const char* name, NotificationObject object = {}) {
    NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

bool isPortrait(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::Portrait ||
           orientation == InterfaceOrientation::PortraitUpsideDown;
}

} // namespace

// Observers are registered here, not in a constructor, because they need the controller's
// shared_ptr, and that exists only after construction ends.
std::shared_ptr<CommonViewController> CommonViewController::create() {
    std::shared_ptr<CommonViewController> controller(new CommonViewController());
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(controller, &CommonViewController::changeTool, "ToolChanged");
    center.addObserver(controller, &CommonViewController::notesUpdateSelector, "NotesUpdate");
    center.addObserver(controller, &CommonViewController::openNote, "OpenNote");
    center.addObserver(controller, &CommonViewController::settingsClosed, "SettingsClosed");
    controller->observeEditMode();
    controller->settingsManager_ = SettingsManager::create();
    controller->popoverManager_ = PopoverManager::create();
    return controller;
}

CommonViewController::~CommonViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Removing before adding lets this run repeatedly without stacking registrations: it runs at
// creation, after a close and after a failed open.
void CommonViewController::observeEditMode() {
    auto self = std::static_pointer_cast<CommonViewController>(shared_from_this());
    NotificationCenter::defaultCenter().removeObserver(this, "NotesEditModeChanged");
    NotificationCenter::defaultCenter().addObserver(self, &CommonViewController::notesEditModeChanged,
                                                    "NotesEditModeChanged");
}

// Builds the library's views and points the shared managers and sharers at the root view. The
// toolbar is added last and raised, so it stays above the grid.
void CommonViewController::viewDidLoad() {
    auto self = std::static_pointer_cast<CommonViewController>(shared_from_this());
    const auto root = view();
    const Rect bounds = root->bounds();
    root->setBackgroundColor(Color::black());

    backgroundImageView_ = View::create<ImageView>(bounds);
    backgroundImageView_->setImage(imageNamed("wood_bg.jpg"));
    backgroundImageView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(backgroundImageView_);

    notesToolBar_ =
        View::create<NotesToolBar>(Rect(0, 0, bounds.size.width, NotesToolBar::getActualSize().height));
    // Starts one bar height above the top, out of sight. scrollViewDidScroll moves it to 0 once
    // canSearch_ is set.
    searchView_ =
        View::create<SearchBar>(Rect(0, -SearchBar::kHeight, bounds.size.width, SearchBar::kHeight));

    ProcessingManager::sharedProcessingManager().setView(root);
    popoverManager_->setView(root);
    // The mail composer is shown over the root view.
    EmailSharer::sharedEmailSharer()->setViewController(root);
    TwitterSharer::sharedTwitterSharer().setViewController(root);
    popoverManager_->setNotesToolBar(notesToolBar_);
    std::weak_ptr<CommonViewController> weakSelf = self;
    popoverManager_->setTutorialSource([weakSelf]() -> std::shared_ptr<Tutorial> {
        auto controller = weakSelf.lock();
        return controller ? controller->tutorial() : nullptr;
    });
    settingsManager_->setView(root);
    // The notebook and passcode panels are made when one is first shown.
    settingsManager_->setPanelMaker([weakSelf] {
        if (auto controller = weakSelf.lock()) {
            controller->noteSettings_ = View::create<NoteSettings>();
            controller->passcodeSettings_ = View::create<PasscodeSettings>();
            controller->settingsManager_->setNoteSettings(controller->noteSettings_);
            controller->settingsManager_->setPasscodeSettings(controller->passcodeSettings_);
        }
    });

    // The search bar takes the view's width; its y and height stay.
    Rect searchFrame = searchView_->frame();
    searchFrame.origin.x = 0;
    searchFrame.size.width = bounds.size.width;
    searchView_->setFrame(searchFrame);
    searchView_->setAutoresizingMask(AutoresizingFlexibleWidth);
    searchView_->setSearchComplete(TargetAction<const Notes&>(self, &CommonViewController::searchComplete));
    // The grid is told when a search starts or stops. tableView_ is checked because viewDidUnload
    // clears it while the search bar's action stays set.
    searchView_->setSearchingChanged(TargetAction<bool>(self, [](CommonViewController& c, bool searching) {
        if (c.tableView_) {
            c.tableView_->setSearching(searching);
        }
    }));

    // The grid's rows come from this copy, not from the registry directly. Searches, moves and
    // reloads each replace or reorder it.
    dataProvider_ = NotesManager::sharedNotesManager().getSortedNotes();

    const double barHeight = NotesToolBar::getActualSize().height;
    tableView_ = View::create<QVColumnTableView>(
        Rect(0, barHeight, bounds.size.width, bounds.size.height - barHeight), 0);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // A third of a portrait width; started in landscape (or after a turn) the
    // same 256, so landscape shows four columns, not three wide ones.
    const bool wide = bounds.size.width > bounds.size.height;
    tableView_->setMinimumColumnWidth(rotatedOnce_ || wide ? kMinimumColumnWidth : bounds.size.width / 3);
    tableView_->setRowHeight(kRowHeight);
    // The controller is both data source and delegate. answeredOperations tells the grid which
    // calls it handles.
    tableView_->setDataSource(std::static_pointer_cast<QVColumnTableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<QVColumnTableViewDelegate>(self));
    tableView_->setSearchView(searchView_);
    root->addSubview(tableView_);

    notesToolBar_->setStoreButtonTouchSelector(
        TargetAction<>(self, &CommonViewController::storeButtonTouchSelector));
    notesToolBar_->setAddButtonTouchSelector(
        TargetAction<>(self, &CommonViewController::addButtonTouchSelector));
    notesToolBar_->setSettingsButtonTouchSelector(
        TargetAction<>(self, &CommonViewController::settingsButtonTouchSelector));
    notesToolBar_->setMoreButtonTouchSelector(
        TargetAction<>(self, &CommonViewController::moreButtonTouchSelector));
    root->addSubview(notesToolBar_);
    root->bringSubviewToFront(notesToolBar_);
    // The info alert must stay above the toolbar that was just added, so it is raised after it.
    popoverManager_->bringInfoAlertViewToFront();
}

// Made on the first request, including one from the popover manager's tutorial source, and kept
// for later calls.
const std::shared_ptr<Tutorial>& CommonViewController::tutorial() {
    if (!tutorial_) {
        tutorial_ = View::create<Tutorial>();
    }
    return tutorial_;
}

// Drops only the views viewDidLoad made. pagesController_ and the store and More views stay.
void CommonViewController::viewDidUnload() {
    tableView_ = nullptr;
    notesToolBar_ = nullptr;
    searchView_ = nullptr;
    backgroundImageView_ = nullptr;
}

void CommonViewController::viewDidAppear(bool) {
    ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(
        static_cast<int>(interfaceOrientation()));
    logScreen();
    // On the registry's first run the tutorial is requested through a notification, not shown
    // here.
    if (NotesManager::sharedNotesManager().firstRun()) {
        post("Show Tutorial");
    }
}

void CommonViewController::logScreen() const {
    // Titles are the user's own words: the log names only how many there are.
    log("Screen: library (" + std::to_string(dataProvider_.size()) + " notebooks)");
}

void CommonViewController::didReceiveMemoryWarning() {
    if (pagesController_) {
        pagesController_->didReceiveMemoryWarning();
    }
}

// Grid

int CommonViewController::numberOfPositionsInColumnTableView(QVColumnTableView&) {
    return static_cast<int>(dataProvider_.size());
}

std::shared_ptr<QVColumnTableViewCell>
CommonViewController::cellForPositionAtIndex(QVColumnTableView& tableView, int position) {
    // A reused cell may still be at alpha 0 from a notebook that opened out of it (showNote hides
    // that cell), so it is made visible again.
    auto cell = std::dynamic_pointer_cast<NoteCell>(
        tableView.dequeueReusableCellWithIdentifier(kNotebookCellIdentifier));
    if (cell) {
        cell->setAlpha(1);
    } else {
        cell = View::create<NoteCell>(1, std::string(kNotebookCellIdentifier));
    }
    cell->setCellType(0);
    // at() throws std::out_of_range for a position past the end of dataProvider_.
    cell->setUserData(dataProvider_.at(static_cast<std::size_t>(position)));
    return cell;
}

// One answer for both roles: the grid's data-source and delegate bits do not overlap.
unsigned CommonViewController::answeredOperations() const {
    return unsigned{QVColumnTableViewDataSource::MovePosition} | QVColumnTableViewDelegate::DidSelectPosition;
}

void CommonViewController::movePositionAtIndex(QVColumnTableView&, int position, int toIndex) {
    // Only the shown order changes; the next reload shows the sorted order again.
    auto note = dataProvider_.at(static_cast<std::size_t>(position));
    dataProvider_.erase(dataProvider_.begin() + position);
    dataProvider_.insert(dataProvider_.begin() + std::min<std::size_t>(toIndex, dataProvider_.size()), note);
}

std::shared_ptr<NoteCell> CommonViewController::cellAt(int position) {
    // Null for a negative or out-of-range position, or when the grid is gone. Callers then fall
    // back to dataProvider_ or to an empty rectangle.
    if (!tableView_ || position < 0 || position >= tableView_->numberOfPositions()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<NoteCell>(tableView_->cellForPositionAtIndex(position));
}

void CommonViewController::didSelectPositionAtIndex(QVColumnTableView& tableView, int position) {
    // Selection is not kept: the grid shows no selected state after a tap.
    tableView.deselectPositionAtIndex(position, false);
    if (tableView.isEditing()) {
        return;
    }
    view()->endEditing(true);
    currentCellIndex_ = position;
    auto cell = cellAt(position);
    // When no cell is available, the note comes from dataProvider_ at the same position.
    auto note = cell ? cell->note() : nullptr;
    if (!note && position >= 0 && position < static_cast<int>(dataProvider_.size())) {
        note = dataProvider_[static_cast<std::size_t>(position)];
    }
    if (!note) {
        return;
    }
    // A notebook with a passcode goes to the passcode prompt instead. No block is raised on this
    // path, so none is left up if the prompt is dismissed.
    if (note->passcode()) {
        post("ShowPasscodeForNote", note);
        return;
    }
    openingBlock_.end(); // a block still up from an open that never came
    // The block lasts until the notebook view ends it after opening, or until stayInLibrary ends
    // it when no view can be made.
    openingBlock_ = ScreenBlock::begin("Opening Notebook...");
    showNoteAfterDelay(note, cell);
}

void CommonViewController::openNote(const Notification& notification) {
    auto note = notification.object.asObject<Note>();
    if (!note) {
        return;
    }
    openingBlock_.end();
    openingBlock_ = ScreenBlock::begin("Opening Notebook...");
    // A note missing from the shown list, for instance one a search has filtered out, takes
    // position 0.
    auto found = std::find(dataProvider_.begin(), dataProvider_.end(), note);
    const int position = found == dataProvider_.end() ? 0 : static_cast<int>(found - dataProvider_.begin());
    currentCellIndex_ = position;
    showNoteAfterDelay(note, cellAt(position));
}

void CommonViewController::showNoteAfterDelay(const std::shared_ptr<Note>& note,
                                              const std::weak_ptr<NoteCell>& cell) {
    std::weak_ptr<CommonViewController> weak =
        std::static_pointer_cast<CommonViewController>(shared_from_this());
    // The cell is held weakly. If the grid drops it during kOpenDelay, showNote receives null and
    // the notebook grows from the grid's centre.
    RunLoop::main().callAfter(kOpenDelay, [weak, note, cell] {
        if (auto self = weak.lock()) {
            self->showNote(note, cell.lock());
        }
    });
}

void CommonViewController::showNote(const std::shared_ptr<Note>& note,
                                    const std::shared_ptr<NoteCell>& cell) {
    // Edit-mode changes are not followed while a notebook is open. observeEditMode restores them
    // on close or on a failed open.
    NotificationCenter::defaultCenter().removeObserver(this, "NotesEditModeChanged");
    currentCell_ = cell;
    // A cell off screen (or none at all) gives an empty rectangle at the
    // grid's middle to grow from.
    Rect fromRect;
    if (cell && cell->superview() && tableView_) {
        cell->setAlpha(0);
        fromRect = PageImageCell::getActualFrameForCell(*cell, *tableView_);
    } else if (tableView_) {
        const Rect grid = tableView_->frame();
        // For example, a grid frame at (0, 44) of 768 × 960 gives a zero-size rectangle at (384,
        // 524).
        fromRect = Rect(grid.origin.x + grid.size.width / 2, grid.origin.y + grid.size.height / 2, 0, 0);
    }
    auto& manager = NotesManager::sharedNotesManager();
    manager.setCurrentNote(note);
    // An empty notebook keeps whatever current page it had. It is removed on close in
    // removePagesControllerSelector.
    if (!note->pages().empty()) {
        note->setCurrentPage(note->pages().front());
    }
    handOverToNotebookView(note, fromRect);
}

void CommonViewController::handOverToNotebookView(const std::shared_ptr<Note>& note, const Rect& fromRect) {
    // Without a factory nothing can be shown, so the selection is undone as in a failed open.
    if (!notebookViewFactory_) {
        stayInLibrary();
        return;
    }
    std::weak_ptr<CommonViewController> weak =
        std::static_pointer_cast<CommonViewController>(shared_from_this());
    // The close callback holds the controller weakly, so a notebook view that outlives it closes
    // into nothing. The opening block travels inside the request.
    NotebookViewRequest request{note,
                                view()->frame(),
                                fromRect,
                                {tableView_, notesToolBar_},
                                [weak](ScreenBlock saving) {
                                    if (auto self = weak.lock()) {
                                        self->removePagesControllerSelector(saving);
                                    }
                                },
                                openingBlock_};
    openingBlock_ = ScreenBlock(); // the notebook view ends it once it has opened
    pagesController_ = notebookViewFactory_(request);
    if (!pagesController_) {
        // A factory that returns null hands the block back to this controller, so stayInLibrary
        // can end it.
        openingBlock_ = request.opening;
        stayInLibrary(); // as if there were no notebook view
        return;
    }
    view()->addSubview(pagesController_->view());
    pagesController_->show();
    popoverManager_->setPagesController(pagesController_);
    popoverManager_->setPagesToolBar(pagesController_->pagesToolBar());
    popoverManager_->bringInfoAlertViewToFront();
    log("Screen: notebook");
}

// Nothing to open into: the library stays as it was.
void CommonViewController::stayInLibrary() {
    log("Notebook view not available yet: the notebook stays closed");
    NotesManager::sharedNotesManager().setCurrentNote(nullptr);
    if (auto cell = currentCell_.lock()) {
        cell->setAlpha(1);
    }
    currentCell_.reset();
    observeEditMode();
    openingBlock_.end();
}

void CommonViewController::removePagesControllerSelector(ScreenBlock saving) {
    // A close that starts while an earlier one is still saving ends that earlier block first, so
    // only the newest save holds the overlay.
    closingBlock_.end();
    closingBlock_ = saving;
    auto& manager = NotesManager::sharedNotesManager();
    // Edit mode is reset and observation restored before the reload, so the grid's edit state
    // follows the registry again.
    manager.setEditMode(0);
    observeEditMode();
    auto note = manager.currentNote();
    bool removed = false;
    if (note) {
        // Marked as modified at every close, whether or not its pages changed.
        note->setDateModified(Date::now());
        if (!note->pages().empty()) {
            if (auto cell = currentCell_.lock()) {
                // The cell that showNote hid is shown again, with the first page's current image
                // and the updated counts.
                cell->setPageImage(note->pages().front()->getPageImage());
                cell->setAlpha(1);
                cell->updatePageCounts();
            }
        } else {
            // A notebook left with no pages is deleted rather than stored, and finishClosing then
            // runs at once.
            manager.removeNote(note);
            removed = true;
        }
    }
    reloadFromRegistry();
    if (note && !removed) {
        // Encoded now, written on the storage queue; the end comes back to
        // the main loop only after the archive is on disk.
        manager.storeNoteToDisk(note);
        std::weak_ptr<CommonViewController> weak =
            std::static_pointer_cast<CommonViewController>(shared_from_this());
        // Both hops hold the controller weakly, so a controller destroyed in the meantime simply
        // skips finishClosing.
        storageQueue().async([weak] {
            RunLoop::main().post([weak] {
                if (auto self = weak.lock()) {
                    self->finishClosing();
                }
            });
        });
    } else {
        finishClosing();
    }
}

void CommonViewController::finishClosing() {
    // Only the presence of the notebook view triggers the library log. A close with no view still
    // ends the closing block.
    NotesManager::sharedNotesManager().setCurrentNote(nullptr);
    if (pagesController_) {
        if (auto shown = pagesController_->view()) {
            shown->removeFromSuperview();
        }
        pagesController_ = nullptr;
        logScreen();
    }
    closingBlock_.end();
}

// For quitting. It commits the notebook view, runs the normal close path, then blocks until the
// queues are idle, so the store queued by the close has run before it returns. With no notebook
// view or no current note it does nothing.
void CommonViewController::saveOpenNotebookNow() {
    if (!pagesController_ || !NotesManager::sharedNotesManager().currentNote()) {
        return;
    }
    log("Saving the open notebook before quitting");
    pagesController_->commitForQuit();
    removePagesControllerSelector();
    Dispatch::waitUntilQueuesIdle();
}

// Replaces any search result or manual reordering with the registry's sorted list.
void CommonViewController::reloadFromRegistry() {
    dataProvider_ = NotesManager::sharedNotesManager().getSortedNotes();
    if (tableView_) {
        tableView_->reloadData();
    }
}

void CommonViewController::notesUpdateSelector(const Notification& notification) {
    reloadFromRegistry();
    // An empty list cannot stay in edit mode: the grid leaves edit mode when the last notebook
    // goes.
    if (tableView_ && dataProvider_.empty() && tableView_->isEditing()) {
        tableView_->setEditing(false);
    }
    auto note = notification.object.asObject<Note>();
    if (!note) {
        return;
    }
    // A note in the notification is remembered, so that settingsClosed opens it once the settings
    // panel closes.
    needToOpenCreatedNote_ = true;
    auto found = std::find(dataProvider_.begin(), dataProvider_.end(), note);
    // A note that is not found gives dataProvider_.size(), for example 7 with seven notebooks,
    // which settingsClosed rejects as out of range.
    positionToScroll_ = static_cast<int>(found - dataProvider_.begin());
    if (found != dataProvider_.end() && tableView_) {
        tableView_->scrollToPositionAtIndex(positionToScroll_, true);
    }
    // Written on the storage queue. This update raised no overlay, so the
    // write's end lifts none: the one of the notebook opening next is its own.
    NotesManager::sharedNotesManager().storeNoteToDisk(note);
}

void CommonViewController::settingsClosed(const Notification&) {
    if (!needToOpenCreatedNote_) {
        return;
    }
    needToOpenCreatedNote_ = false;
    if (positionToScroll_ < 0 || positionToScroll_ >= static_cast<int>(dataProvider_.size())) {
        return; // the notebook left the list meanwhile
    }
    openingBlock_.end();
    // This open raises a "Processing..." block instead of the grid's "Opening Notebook...", and
    // then takes the same hand-over to the notebook view.
    openingBlock_ = ScreenBlock::begin("Processing...");
    currentCellIndex_ = positionToScroll_;
    auto cell = cellAt(positionToScroll_);
    showNoteAfterDelay(dataProvider_[static_cast<std::size_t>(positionToScroll_)], cell);
}

void CommonViewController::notesEditModeChanged(const Notification&) {
    if (tableView_) {
        tableView_->setEditing(NotesManager::sharedNotesManager().editNotesMode(), true);
    }
}

void CommonViewController::changeTool(const Notification&) {
    // Only the image tool needs this controller: it opens the picker through the popover manager.
    // Other tools are ignored.
    if (ToolsManager::sharedToolsManager().selectedToolType() == ToolTypeImage) {
        popoverManager_->showImagePicker();
    }
}

// Search bar pull-down

void CommonViewController::scrollViewDidScroll(ScrollView&) {
    if (!searchView_) {
        return;
    }
    Rect frame = searchView_->frame();
    // Re-placed on every scroll: at y 0 while search is armed, otherwise one bar height above the
    // top.
    frame.origin.y = canSearch_ ? 0 : -frame.size.height;
    searchView_->setFrame(frame);
}

void CommonViewController::scrollViewDidEndDragging(ScrollView&, bool) {
    if (!tableView_ || !searchView_) {
        return;
    }
    const double height = searchView_->frame().size.height;
    Point offset = tableView_->contentOffset();
    EdgeInsets inset = tableView_->contentInset();
    // With a 44-high bar, for example, releasing at offset -50 arms search, sets the top inset to
    // 44 and shifts the offset to -6.
    if (offset.y <= -height) {
        inset.top = height;
        tableView_->setContentInset(inset);
        if (!canSearch_) {
            canSearch_ = true;
            offset.y += height;
            tableView_->setContentOffset(offset);
        }
    }
    // Read again because the first branch may have changed it. A release with the content scrolled
    // up (offset above 0) disarms search, removes the inset and shifts the offset back by the
    // bar's height.
    offset = tableView_->contentOffset();
    if (offset.y > 0) {
        inset.top = 0;
        tableView_->setContentInset(inset);
        if (canSearch_) {
            canSearch_ = false;
            offset.y -= height;
            tableView_->setContentOffset(offset);
        }
    }
}

void CommonViewController::searchComplete(const Notes& notes) {
    // Shows the search result in place of the sorted list until the next reloadFromRegistry.
    dataProvider_ = notes;
    if (tableView_) {
        tableView_->reloadData();
    }
}

// Library bar

void CommonViewController::addButtonTouchSelector() {
    view()->endEditing(true);
    // Passing no note opens the notebook settings panel without an existing notebook.
    settingsManager_->showSettingsViewForNote(nullptr);
}

void CommonViewController::settingsButtonTouchSelector() {
    view()->endEditing(true);
    popoverManager_->showSettings();
}

void CommonViewController::storeButtonTouchSelector() {
    view()->endEditing(true);
    // The store view is made once by the factory and then kept. Without a factory, nothing opens.
    if (!storeView_ && storeViewFactory_) {
        storeView_ = storeViewFactory_();
    }
    if (!storeView_) {
        log("Screen not available yet: store");
        return;
    }
    if (auto store = std::dynamic_pointer_cast<StoreVC>(storeView_)) {
        store->setCloseViewSelector(
            StoreVC::CloseViewSelector(std::static_pointer_cast<CommonViewController>(shared_from_this()),
                                       &CommonViewController::closeView));
    }
    storeView_->setFrame(view()->bounds());
    addView(storeView_, AnimationTransition::FlipFromLeft);
    log("Screen: store");
}

// The one place where the More screen opens.
void CommonViewController::moreButtonTouchSelector() {
    view()->endEditing(true);
    auto self = std::static_pointer_cast<CommonViewController>(shared_from_this());
    if (!moreView_) {
        // Made on first use: its pages start the web engine, which start-up does without.
        moreView_ = View::create<MoreView>(view()->bounds());
        moreView_->setViewController(view());
    }
    moreView_->setCloseViewSelector(
        TargetAction<const std::shared_ptr<View>&>(self, &CommonViewController::closeView));
    moreView_->setFrame(view()->bounds());
    // The reused view is resized to the current bounds and reverted each time it opens.
    moreView_->revert();
    addView(moreView_, AnimationTransition::FlipFromRight);
    log("Screen: More");
}

std::string CommonViewController::shownScreen() const {
    // Checked in this order, so an open notebook wins even while the store or More view is still
    // attached.
    if (pagesController_) {
        return "notebook";
    }
    if (moreView_ && moreView_->superview()) {
        return "More";
    }
    if (storeView_ && storeView_->superview()) {
        return "store";
    }
    return "library";
}

std::string CommonViewController::shownPage() const {
    return pagesController_ ? pagesController_->shownPage() : "-";
}

void CommonViewController::closeView(const std::shared_ptr<View>& shown) {
    // More closes with the opposite flip to the one it opened with: in from the right, out to the
    // left. The store opens from the left and closes to the right.
    removeView(shown, shown == std::static_pointer_cast<View>(moreView_)
                          ? AnimationTransition::FlipFromLeft
                          : AnimationTransition::FlipFromRight);
}

void CommonViewController::addView(const std::shared_ptr<View>& shown, AnimationTransition transition) {
    // The change captures by reference. flip runs it synchronously before returning, so the
    // references are still valid when it runs.
    flip(transition, [&] { view()->addSubview(shown); });
}

void CommonViewController::removeView(const std::shared_ptr<View>& shown, AnimationTransition transition) {
    flip(transition, [&] { shown->removeFromSuperview(); });
    logScreen();
}

void CommonViewController::flip(AnimationTransition transition, const std::function<void()>& change) {
    // The change made between begin and commit is what the flip transition animates, over
    // kFlipDuration (0.5 s).
    View::beginAnimations();
    View::setAnimationDuration(kFlipDuration);
    View::setAnimationTransition(transition, view());
    View::setAnimationDidStop([](bool) { log("Flip finished"); });
    change();
    View::commitAnimations();
}

void CommonViewController::touchesEnded(const TouchSet& touches, const Event&) {
    // The grid's own touches pass up the responder chain too; they are the
    // grid's to handle (a hold ends with a lift there).
    for (const auto& touch : touches) {
        const auto touched = touch->view();
        // A touch inside the grid belongs to the grid: one such touch leaves edit mode and the
        // keyboard as they are.
        if (touched && tableView_ && touched->isDescendantOfView(tableView_.get())) {
            return;
        }
    }
    // A touch elsewhere on the library leaves edit mode in both the registry and the grid, then
    // closes the keyboard.
    if (tableView_ && tableView_->isEditing()) {
        NotesManager::sharedNotesManager().setEditNotesMode(false);
        tableView_->setEditing(false, true);
    }
    if (isViewLoaded()) {
        view()->endEditing(true);
    }
}

// Rotation

void CommonViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                            double duration) {
    ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(static_cast<int>(orientation));
    post("DeviceOrientationWillChangeNotification");
    // After the first rotation, every later grid uses the fixed minimum width, including one
    // rebuilt by viewDidLoad.
    rotatedOnce_ = true;
    if (tableView_) {
        tableView_->setMinimumColumnWidth(kMinimumColumnWidth);
    }
    // The target size is fixed for each orientation, 768 × 1004 or 1024 × 748, rather than read
    // from the screen.
    const Size size = isPortrait(orientation) ? Size{768, 1004} : Size{1024, 748};
    if (pagesController_) {
        pagesController_->willRotateToFrame(Rect(Point{0, 0}, size), duration);
    }
    if (searchView_) {
        // Only the width changes. The bar keeps its y, so a hidden bar stays hidden.
        View::animate(duration, [this, size] {
            Rect frame = searchView_->frame();
            frame.size.width = size.width;
            searchView_->setFrame(frame);
        });
    }
    if (auto store = std::dynamic_pointer_cast<StoreVC>(storeView_)) {
        store->willRotateToInterfaceOrientation(orientation, duration);
    }
    popoverManager_->willRotate();
    // The hidden cell is shown again during the turn. Afterwards,
    // didRotateFromInterfaceOrientation hides whichever cell is then at currentCellIndex_.
    if (auto cell = currentCell_.lock()) {
        cell->setAlpha(1);
    }
}

void CommonViewController::didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation) {
    post("DeviceOrientationDidChangeNotification");
    if (!pagesController_) {
        return;
    }
    pagesController_->didRotateFromInterfaceOrientation(fromOrientation);
    // The cell is looked up again by index after the turn, and its frame becomes the notebook
    // view's from-rectangle.
    auto cell = cellAt(currentCellIndex_);
    currentCell_ = cell;
    if (cell && tableView_) {
        cell->setAlpha(0);
        pagesController_->setFromRect(PageImageCell::getActualFrameForCell(*cell, *tableView_));
    }
}

} // namespace scribora
