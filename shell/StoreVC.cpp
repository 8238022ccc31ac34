/*
 * Runs the paper store's two tables off one object, which serves as data source and delegate for
 * both. didCreate builds the bar, the background and the pack list, then initUI wires the sources,
 * builds the paper grid and lists the first pack. Picking a row calls makeSearchWithObject, which
 * raises a screen block and lists that pack's thumbnails on the LatestOnlyWorker. searchFinished
 * then replaces the grid's papers and ends the block. Downloads start from a row's action or from
 * a tap on any paper in the grid, and both paths go through downloadItem's state check.
 */
#include "shell/StoreVC.h"

#include "editor/ResizableImage.h"
#include "editor/ToolsManager.h"
#include "model/DownloadManager.h"
#include "model/FilesUtils.h"
#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "shell/InAppItemCell.h"
#include "shell/PaperCell.h"
#include "shell/PaperThumbnails.h"
#include "shell/StoreToolBar.h"

namespace scribora {

using namespace platform;

namespace {

// The two reuse identifiers keep list rows and grid cells in separate reuse queues, so a dequeued
// cell can be cast to the expected cell class.
constexpr const char* kRowIdentifier = "Cell";
constexpr const char* kStoreCellIdentifier = "CellID";
// Only a store exactly this wide gets three grid columns in layoutSubviews.
constexpr double kWideStoreWidth = 1024;
const EdgeInsets kGridInsets{13, 18, 13, 18};

bool isLandscape(int orientation) {
    return orientation == static_cast<int>(InterfaceOrientation::LandscapeLeft) ||
           orientation == static_cast<int>(InterfaceOrientation::LandscapeRight);
}

// Runs on the listing's thread: the category's thumbnails that load as
// images, in file order. None when the category has no folder.
std::optional<StoreVC::Papers> listPapers(const std::string& category, const std::atomic<bool>& cancelled) {
    const int index = FilesUtils::getCategoryIndexByTitle(category);
    if (index == kNotFound) {
        return std::nullopt;
    }
    const std::vector<std::string> paths = FilesUtils::getThumbsFilesListInCategory(index);
    // The images come back one per path, in the same order, so index i pairs each image with its
    // file name below.
    std::vector<Image> images = paper_thumbnails::load(paths, cancelled);
    StoreVC::Papers papers;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A thumbnail whose image is null is left out, so the grid can have fewer papers than the
        // folder has files.
        if (!images[i].isNull()) {
            papers.push_back({paper_thumbnails::paperTitle(paths[i]), std::move(images[i])});
        }
    }
    return papers;
}

} // namespace

StoreVC::StoreVC(const Rect& frame) : View(frame) {}

StoreVC::~StoreVC() = default;

void StoreVC::didCreate() {
    View::didCreate();
    setAutoresizingMask(AutoresizingFlexibleSize);
    setBackgroundColor(Color::black());
    const Rect b = bounds();
    const double barHeight = StoreToolBar::getActualHeight();

    backgroundImageView_ = View::create<ImageView>(b);
    backgroundImageView_->setImage(imageNamed("wood_bg.jpg"));
    backgroundImageView_->setAutoresizingMask(AutoresizingFlexibleSize);
    addSubview(backgroundImageView_);

    // The list column runs from under the 44-point bar to the bottom, kListWidth wide, and grows
    // only in height.
    leftBgImageView_ = View::create<ImageView>(Rect(0, barHeight, kListWidth, b.height() - barHeight));
    leftBgImageView_->setAutoresizingMask(AutoresizingFlexibleHeight);
    addSubview(leftBgImageView_);

    // The pack list takes its frame from the left background, so it sits exactly over that image.
    productsTableView_ = TableView::create(leftBgImageView_->frame());
    productsTableView_->setAutoresizingMask(AutoresizingFlexibleHeight);
    productsTableView_->setBackgroundColor(Color::clear());
    productsTableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    productsTableView_->setRowHeight(kRowHeight);
    addSubview(productsTableView_);

    // The bar is added after the other views so it is drawn above them. initUI runs last because
    // it reads the frames set up above.
    toolBar_ = View::create<StoreToolBar>(Rect(0, 0, b.width(), barHeight));
    addSubview(toolBar_);
    initUI();
}

void StoreVC::initUI() {
    auto self = std::static_pointer_cast<StoreVC>(shared_from_this());
    toolBar_->setBackButtonTouchSelector(TargetAction<>(self, &StoreVC::backButtonTouchSelector));
    leftBgImageView_->setImage(
        resizableImageWithInsets(imageNamed("left_background.png"), EdgeInsets{2, 0, 2, 0}));
    // The catalogue is read once here and never reloaded by this class.
    dataProvider_ = InAppManager::sharedInAppManager()->getInAppList();
    productsTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    productsTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));

    const Rect b = bounds();
    const double listWidth = leftBgImageView_->frame().size.width;
    const double barHeight = StoreToolBar::getActualHeight();
    // The grid fills what the list and the bar leave free. With the default 768 x 1004 frame it
    // starts at x 300, y 44 and is 468 x 960.
    tableView_ = View::create<QVColumnTableView>(
        Rect(listWidth, barHeight, b.width() - listWidth, b.height() - barHeight), 0);
    tableView_->setAutoresizingMask(AutoresizingFlexibleSize);
    tableView_->setContentInset(kGridInsets);
    tableView_->setBorderWidth(1);
    tableView_->setBorderColor(Color::fromRGBA(0.2, 0.13, 0.08));
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setRowHeight(kGridRowHeight);
    // The first column count comes from the orientation the tool state holds. Later changes come
    // from willRotateToInterfaceOrientation and layoutSubviews.
    tableView_->setNumberOfColumns(
        isLandscape(ToolsManager::sharedToolsManager().currentInterfaceOrientation()) ? 3 : 2);
    tableView_->setCanEdit(false);
    tableView_->setDataSource(std::static_pointer_cast<QVColumnTableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<QVColumnTableViewDelegate>(self));
    addSubview(tableView_);

    // The first pack is selected and listed so the grid is never empty at start. This runs only
    // when the catalogue has at least one pack.
    if (!dataProvider_.empty()) {
        productsTableView_->selectRowAtIndexPath(IndexPath::forRow(0, 0), false,
                                                 TableViewScrollPosition::None);
        selectedObject_ = dataProvider_.front();
        makeSearchWithObject(dataProvider_.front());
    }
}

void StoreVC::layoutSubviews() {
    View::layoutSubviews();
    // This runs on every layout pass, so it overrides the count set by rotation: only a width of
    // exactly 1024 gives 3 columns.
    tableView_->setNumberOfColumns(bounds().width() == kWideStoreWidth ? 3 : 2);
}

void StoreVC::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double) {
    tableView_->setNumberOfColumns(isLandscape(static_cast<int>(orientation)) ? 3 : 2);
}

void StoreVC::backButtonTouchSelector() {
    // The store passes itself so the closer knows which view to remove.
    closeViewSelector_(shared_from_this());
}

// Listing

void StoreVC::makeSearchWithObject(const std::shared_ptr<InAppObject>& object) {
    if (!object) {
        return;
    }
    // One overlay however many listings follow each other; a listing made
    // while the store is off screen shows none.
    if (superview() && !block_.isActive()) {
        block_ = ScreenBlock::begin();
    }
    const std::string category = object->categoryID();
    // A weak pointer lets the store be destroyed while a listing runs; its result is then dropped
    // in the lock below.
    std::weak_ptr<StoreVC> weak = std::static_pointer_cast<StoreVC>(shared_from_this());
    // The first lambda runs on the worker's thread with only the copied category. The second
    // delivers the result.
    searchThread_.start(
        [category](const std::atomic<bool>& cancelled) { return listPapers(category, cancelled); },
        [weak, category](std::optional<Papers> papers) {
            if (auto store = weak.lock()) {
                store->searchFinished(std::move(papers), category);
            }
        });
}

void StoreVC::searchFinished(std::optional<Papers> papers, const std::string& category) {
    if (papers) {
        // The grid is scrolled back to the top before reloading, so a new pack does not open at
        // the old pack's offset.
        tableView_->setContentOffset(Point{0, 0}, false);
        log("Store papers listed: " + category + " (" + std::to_string(papers->size()) + ")");
        papersDataProvider_ = std::move(*papers);
        tableView_->reloadData();
    } else {
        log("Store papers not found: " + category);
    }
    // Ended even when the store has left the screen meanwhile: its overlay is still up.
    block_.end();
}

// Downloads

void StoreVC::downloadItem(const std::shared_ptr<InAppObject>& item) {
    // The row and the grid both ask; only a pack not installed and not on its way is fetched.
    if (!item || item->state() != InAppObject::NotInstalled) {
        return;
    }
    (downloads_ ? downloads_ : DownloadManager::sharedDownloadManager())->downloadItem(item);
}

// Pack list

int StoreVC::numberOfRowsInSection(TableView&, int) {
    return static_cast<int>(dataProvider_.size());
}

std::shared_ptr<TableViewCell> StoreVC::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<InAppItemCell>(table.dequeueReusableCellWithIdentifier(kRowIdentifier));
    if (!cell) {
        cell = View::create<InAppItemCell>(TableViewCellStyle::Value1, std::string(kRowIdentifier));
        // The row action is set only when a cell is created, because reused cells keep the target
        // they were given.
        cell->setRowAction(TargetAction<const std::shared_ptr<InAppObject>&>(
            std::static_pointer_cast<StoreVC>(shared_from_this()), &StoreVC::downloadItem));
    }
    // at() throws if the table asks for a row past the catalogue.
    cell->setData(dataProvider_.at(static_cast<std::size_t>(path.row)));
    return cell;
}

void StoreVC::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Color::clear());
}

void StoreVC::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    // Rows outside the catalogue are ignored, so a stale index path cannot select anything.
    if (path.row < 0 || path.row >= static_cast<int>(dataProvider_.size())) {
        return;
    }
    const auto& pack = dataProvider_[static_cast<std::size_t>(path.row)];
    // Only a weak reference is kept, so the selection does not keep a pack alive by itself.
    selectedObject_ = pack;
    makeSearchWithObject(pack);
}

// Paper grid

int StoreVC::numberOfPositionsInColumnTableView(QVColumnTableView&) {
    return static_cast<int>(papersDataProvider_.size());
}

std::shared_ptr<QVColumnTableViewCell> StoreVC::cellForPositionAtIndex(QVColumnTableView& grid,
                                                                       int position) {
    auto cell =
        std::dynamic_pointer_cast<PaperCell>(grid.dequeueReusableCellWithIdentifier(kStoreCellIdentifier));
    if (!cell) {
        cell = View::create<PaperCell>(0, std::string(kStoreCellIdentifier));
    }
    const Paper& paper = papersDataProvider_.at(static_cast<std::size_t>(position));
    cell->setPaperImage(paper.image);
    cell->setTitle(paper.title);
    return cell;
}

unsigned StoreVC::answeredOperations() const {
    // Only the position-selection callback is declared answered, so the grid calls no other
    // optional delegate method.
    return QVColumnTableViewDelegate::DidSelectPosition;
}

void StoreVC::didSelectPositionAtIndex(QVColumnTableView& grid, int position) {
    // The tap is not kept as a selection: the cell is deselected with animation at once.
    grid.deselectPositionAtIndex(position, true);
    // Every paper stands for its whole pack, so a tap downloads the selected pack. A pack that no
    // longer exists locks to null, and downloadItem returns on null.
    downloadItem(selectedObject_.lock());
}

} // namespace scribora
