/*
 * Drives the sharing panel and its runs. The table reads and writes the tick and choice defaults
 * directly. toggleRow gates a tick behind its destination's check, waiting first for a service's
 * kept link if needed. share() or a Print tap starts a preparation, and the renderer reports back
 * through finishPreparing. That call then hands the item to the chain or to the print handler. The
 * three flags isSharing_, preparing_ and printing_ keep runs from overlapping, because each run
 * renders into its own folder. finishSharing or finishPrintingWithStatus ends a run by dropping
 * that folder and the item, then posting "SharingFinished".
 */
#include "sharing/SharingViewController.h"

#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/services/PrintService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TableViewCell.h"
#include "sharing/DropBoxSharer.h"
#include "sharing/EmailSharer.h"
#include "sharing/EvernoteSharer.h"
#include "sharing/ImagesSharer.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ServiceSharer.h"
#include "sharing/ShareItem.h"
#include "sharing/iTunesSharer.h"

#include <filesystem>
#include <utility>

namespace scribora {

using platform::IndexPath;
using platform::NotificationCenter;
using platform::Rect;
using platform::UserDefaults;

namespace {

// Row numbers follow the order of destinations in Services::standard: mail, photos, iTunes,
// Dropbox, Evernote. kIcons and the chain's flags use the same order.
constexpr int kDestinationSection = 0;
constexpr int kPrintSection = 1;
constexpr int kPhotosRow = 1;
constexpr int kEmailRow = 0;
constexpr int kDropBoxRow = 3;
constexpr int kEvernoteRow = 4;

constexpr const char* kCellIdentifier = "Cell";
// Each run's own folder in Caches/Temp.
constexpr const char* kRunFolderFormat = "Sharing-%f";
// Must match the start of kRunFolderFormat so removeAbandonedRunFolders finds the folders that
// runs create.
constexpr const char* kRunFolderPrefix = "Sharing-";
constexpr const char* kPrintCellIdentifier = "PrintCell";
// Why the Print row is greyed.
constexpr const char* kNoPrinterReason = "No printer is set up";
constexpr const char* kProcessing = "Processing...";
constexpr const char* kSharing = "Sharing...";
constexpr const char* kPrintingDone = "Printing completed successfully";
constexpr const char* kPrintingError = "Printing error";
constexpr const char* kConfigureEmail = "Please configure your email account";
constexpr const char* kNoInternet = "Please ensure your device has Internet connection";

const char* const kIcons[SharingChain::kStepCount] = {"mail_SK.png", "photos.png", "itunes.png",
                                                      "dropbox.png", "evetnote.png"};

const platform::Color kDisabledTitle = platform::Color::fromWhite(0.75);

void post(const char* name, platform::NotificationObject object = {}) {
    NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

// An enabled row has a black title and the grey highlight; a disabled one a
// light grey title and no highlight.
void setRowLook(platform::TableViewCell& cell, bool enabled) {
    cell.textLabel()->setTextColor(enabled ? platform::Color::black() : kDisabledTitle);
    cell.setSelectionStyle(enabled ? platform::TableViewCellSelectionStyle::Gray
                                   : platform::TableViewCellSelectionStyle::None);
}

// Segment 1 of the type choice is "PDF", the second title in the header's {"Image", "PDF"}
// control.
bool isPdfChosen() {
    return UserDefaults::standardUserDefaults().integerForKey(SharingViewController::kTypeKey) == 1;
}

} // namespace

SharingViewController::Services SharingViewController::Services::standard() {
    Services services;
    services.renderer = ProcessingManager::sharedProcessingManager().shared_from_this();
    services.email = EmailSharer::sharedEmailSharer();
    services.dropBox = DropBoxSharer::sharedDropBoxSharer();
    services.evernote = EvernoteSharer::sharedEvernoteSharer();
    // The chain is built from this list, so its order must match the row constants above.
    services.destinations = {services.email, ImagesSharer::sharedImagesSharer(),
                             iTunesSharer::sharediTunesSharer(), services.dropBox, services.evernote};
    services.reachability = platform::Reachability::create();
    services.printingAvailable = [] { return platform::PrintService::isPrintingAvailable(); };
    return services;
}

std::shared_ptr<SharingViewController> SharingViewController::create(Services services) {
    // The constructor is private, so make_shared cannot reach it. loadView runs only after the
    // shared_ptr exists, because it hands weak_from_this() to the table, and that would be empty
    // inside the constructor.
    auto controller = std::shared_ptr<SharingViewController>(new SharingViewController(std::move(services)));
    controller->loadView();
    return controller;
}

SharingViewController::SharingViewController(Services services)
    : services_(std::move(services)), chain_(SharingChain::create(services_.destinations)) {}

SharingViewController::~SharingViewController() {
    // The alert can stay on screen after the panel is gone. Clearing its handler keeps a later
    // button press from running the panel's code.
    if (alertView_) {
        alertView_->setClickedButtonHandler(nullptr);
    }
}

std::string SharingViewController::sharerKey(int row) {
    return platform::stringWithFormat("Sharer%d", row);
}

void SharingViewController::loadView() {
    view_ = platform::View::create(Rect(0, 0, kWidth, kHeight));
    view_->setBackgroundColor(platform::Color::fromRGBA(0.85, 0.87, 0.9));
    tableView_ = platform::TableView::create(view_->bounds(), platform::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                    platform::AutoresizingFlexibleHeight);
    tableView_->setDataSource(weak_from_this());
    tableView_->setDelegate(weak_from_this());
    view_->addSubview(tableView_);
}

void SharingViewController::viewWillAppear() {
    post(PaintLayer::kUserWantsToShareNotification);
    tableView_->reloadData();
}

// The table

int SharingViewController::numberOfRowsInSection(platform::TableView&, int section) {
    // Section 0 holds the five destinations; the print section holds the single Print row.
    return section == kDestinationSection ? SharingChain::kStepCount : 1;
}

std::shared_ptr<platform::TableViewCell>
SharingViewController::cellForRowAtIndexPath(platform::TableView& table, const IndexPath& path) {
    const bool print = path.section != kDestinationSection;
    const char* identifier = print ? kPrintCellIdentifier : kCellIdentifier;
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        // The Print row has a detail line for the reason it is greyed.
        cell = platform::TableViewCell::create(print ? platform::TableViewCellStyle::Subtitle
                                                     : platform::TableViewCellStyle::Default,
                                               identifier);
    }
    if (path.section == kDestinationSection) {
        configureDestinationCell(*cell, path.row);
    } else {
        cell->textLabel()->setText("Print");
        cell->imageView()->setImage(platform::imageNamed("printer.png"));
        cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
        const bool available = isPrintingAvailable();
        cell->detailTextLabel()->setText(available ? "" : kNoPrinterReason);
        // No printer: the row looks disabled, says why, and a tap only deselects it.
        setRowLook(*cell, available);
    }
    return cell;
}

void SharingViewController::configureDestinationCell(platform::TableViewCell& cell, int row) const {
    cell.textLabel()->setText(SharingChain::steps()[row].title);
    cell.imageView()->setImage(platform::imageNamed(kIcons[row]));
    const bool ticked = UserDefaults::standardUserDefaults().boolForKey(sharerKey(row));
    cell.setAccessoryType(ticked ? platform::TableViewCellAccessoryType::Checkmark
                                 : platform::TableViewCellAccessoryType::None);
    // Also when a cell on screen is configured again after a choice changed.
    const bool disabled = row == kPhotosRow && isPdfChosen();
    setRowLook(cell, !disabled);
    if (disabled) {
        cell.setAccessoryType(platform::TableViewCellAccessoryType::None);
    }
}

std::optional<double> SharingViewController::heightForHeaderInSection(platform::TableView&, int section) {
    return section == kDestinationSection ? kHeaderHeight : 0;
}

std::shared_ptr<platform::View> SharingViewController::viewForHeaderInSection(platform::TableView&,
                                                                              int section) {
    if (section != kDestinationSection) {
        return nullptr;
    }
    const double width = view_->bounds().size.width;
    auto header = platform::View::create(Rect(0, 0, width, kHeaderHeight));
    const auto& defaults = UserDefaults::standardUserDefaults();
    // The tag tells segmentChanged which default to write: 0 for page or notebook (kCountKey), 1
    // for image or PDF (kTypeKey).
    auto addChoice = [&](int tag, double y, std::vector<std::string> titles, const char* key) {
        auto control = platform::View::create<platform::SegmentedControl>(titles);
        control->setFrame(Rect(10, y, width - 20, 40));
        control->setTag(tag);
        control->setSelectedSegmentIndex(int(defaults.integerForKey(key)));
        control->addTarget(shared_from_this(), &SharingViewController::segmentChanged,
                           platform::ControlEventValueChanged);
        header->addSubview(control);
    };
    addChoice(0, 10, {"Page", "Notebook"}, kCountKey);
    addChoice(1, 60, {"Image", "PDF"}, kTypeKey);
    return header;
}

void SharingViewController::segmentChanged(platform::SegmentedControl& control) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const int index = control.selectedSegmentIndex();
    if (control.tag() == 0) {
        defaults.setInteger(index, kCountKey);
    } else {
        defaults.setInteger(index, kTypeKey);
        // Choosing PDF clears the Photos tick for good. Switching back to Image leaves it unticked
        // until the user taps the row again.
        if (index == 1) {
            defaults.setBool(false, sharerKey(kPhotosRow));
        }
        // Only a cell currently on screen is returned. Cells off screen get the new look from
        // cellForRowAtIndexPath when they are shown.
        if (auto cell = tableView_->cellForRowAtIndexPath(IndexPath{kDestinationSection, kPhotosRow})) {
            configureDestinationCell(*cell, kPhotosRow);
        }
    }
    defaults.synchronize();
}

std::optional<IndexPath> SharingViewController::willSelectRowAtIndexPath(platform::TableView&,
                                                                         const IndexPath& path) {
    if (path.section == kDestinationSection && path.row == kPhotosRow && isPdfChosen()) {
        // Returning no path makes the table ignore taps on the greyed Photos row.
        return std::nullopt;
    }
    return path;
}

void SharingViewController::didSelectRowAtIndexPath(platform::TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (path.section == kPrintSection) {
        // One run at a time: both use the run folder.
        if (isPrintingAvailable() && !preparing_ && !isSharing_ && !printing_) {
            startPreparation(true);
        }
        return;
    }
    toggleRow(table, path);
}

void SharingViewController::toggleRow(platform::TableView& table, const IndexPath& path) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const bool wasTicked = defaults.boolForKey(sharerKey(path.row));
    const auto& service = path.row == kDropBoxRow    ? services_.dropBox
                          : path.row == kEvernoteRow ? services_.evernote
                                                     : std::shared_ptr<ServiceSharer>();
    // Only ticking waits for the link; clearing a ticked service row never does.
    if (!wasTicked && service && !service->isLinkKnown()) {
        // Its check needs the kept link, which is still on its way from the
        // keyring; a second tap meanwhile changes nothing.
        if (std::exchange(linkAwaited_[path.row], true)) {
            return;
        }
        // The callback clears the flag and runs the same tap again, which then finds the link
        // known and goes on to the check. If the panel is gone by then, weakCall skips it.
        service->whenLinkKnown(platform::weakCall(weak_from_this(), [path](SharingViewController& self) {
            self.linkAwaited_[path.row] = false;
            if (self.tableView_) {
                self.toggleRow(*self.tableView_, path);
            }
        }));
        return;
    }
    // Clearing a tick never runs a check, because of the short circuit. A failed check stores
    // false, so the row stays unticked.
    const bool ticked = !wasTicked && runCheck(path.row);
    defaults.setBool(ticked, sharerKey(path.row));
    defaults.synchronize();
    if (auto cell = table.cellForRowAtIndexPath(path)) {
        cell->setAccessoryType(ticked ? platform::TableViewCellAccessoryType::Checkmark
                                      : platform::TableViewCellAccessoryType::None);
    }
}

bool SharingViewController::isPrintingAvailable() const {
    return services_.printingAvailable && services_.printingAvailable();
}

// The checks

bool SharingViewController::runCheck(int row) {
    switch (row) {
    case kEmailRow:
        if (!EmailSharer::canSendMail()) {
            showAlert(kConfigureEmail);
            return false;
        }
        return true;
    case kDropBoxRow:
        return services_.dropBox && checkService(*services_.dropBox);
    case kEvernoteRow:
        return services_.evernote && checkService(*services_.evernote);
    default:
        // Photos and iTunes rows tick without any check.
        return true;
    }
}

bool SharingViewController::checkService(ServiceSharer& service) {
    // A missing reachability object is treated as being offline.
    if (!services_.reachability || !services_.reachability->isReachable()) {
        showAlert(kNoInternet);
        return false;
    }
    if (!service.isAuthorized()) {
        // isAuthorized is read again after the login is offered. If it is still false, the row
        // stays unticked and the user must tap again once logged in.
        service.loginFromViewController(view_);
    }
    return service.isAuthorized();
}

void SharingViewController::showAlert(const std::string& message) {
    // Only one alert is shown at a time; a message that arrives while one is on screen is dropped.
    if (alertView_) {
        return;
    }
    alertView_ = platform::View::create<platform::AlertView>("", message, std::string("OK"));
    std::weak_ptr<SharingViewController> weak = weak_from_this();
    // The handler holds the panel only weakly. The panel owns the alert, so a strong capture would
    // keep both alive.
    alertView_->setClickedButtonHandler([weak](platform::AlertView&, int) {
        if (auto self = weak.lock()) {
            self->alertView_.reset();
        }
    });
    alertView_->show();
}

// Runs

void SharingViewController::share() {
    // A second run while one is in progress is ignored. With no destination ticked, share() does
    // nothing and shows no overlay.
    if (isSharing_ || preparing_ || printing_) {
        return;
    }
    const auto& defaults = UserDefaults::standardUserDefaults();
    bool any = false;
    for (int row = 0; row < SharingChain::kStepCount; ++row) {
        any = any || defaults.boolForKey(sharerKey(row));
    }
    if (!any) {
        return;
    }
    isSharing_ = true;
    startPreparation(false);
}

void SharingViewController::startPreparation(bool forPrint) {
    // Any earlier block is ended first, so at most one "Processing..." block is up.
    preparationBlock_.end();
    preparationBlock_ = platform::ScreenBlock::begin(kProcessing);
    forPrint_ = forPrint;
    preparing_ = true;
    // The item is made on a later run-loop turn, kPreparationDelay (0.1 s) after the block begins.
    // If the panel is gone by then, nothing runs.
    platform::RunLoop::main().callAfter(
        kPreparationDelay,
        platform::weakCall(weak_from_this(), [](SharingViewController& self) { self.createShareItem(); }));
}

void SharingViewController::createShareItem() {
    auto note = NotesManager::sharedNotesManager().currentNote();
    const auto& defaults = UserDefaults::standardUserDefaults();
    // A stored value of 1 selects "Notebook" for the count and "PDF" for the type. Any non-zero
    // value counts the same way.
    const bool wholeNote = defaults.integerForKey(kCountKey) != 0;
    const bool pdf = defaults.integerForKey(kTypeKey) != 0;

    // The run's own folder: its end removes it and nothing else in Caches/Temp.
    runFolder_ = RunFolder::create(kRunFolderFormat);

    ToolsManager::sharedToolsManager().setIsProcessing(true);
    auto& renderer = *services_.renderer;
    renderer.setOutputFolder(runFolder());
    renderer.setFinishPreparing(
        ProcessingManager::FinishPreparing(shared_from_this(), &SharingViewController::finishPreparing));
    platform::logAnalyticsEvent(platform::stringWithFormat("Sharing: %s, %s", wholeNote ? "Notebook" : "Page",
                                                           pdf ? "PDF" : "Image"));

    bool started = false;
    if (note) {
        const auto page = note->currentPage();
        if (!wholeNote) {
            started = page &&
                      (pdf ? renderer.preparePageForSharingPDF(page) : renderer.preparePageForSharing(page));
        } else {
            started = pdf ? renderer.prepareNoteForSharingPDF(note) : renderer.prepareNoteForSharing(note);
        }
    }
    // preparing_ is checked because the renderer may already have called finishPreparing during a
    // prepare call. In that case no second, empty report is made.
    if (!started && preparing_) {
        // Nothing to render (no notebook open, or the renderer busy): the run
        // ends at once rather than leaving the screen blocked.
        platform::log("Sharing: nothing could be rendered");
        finishPreparing(std::make_shared<ShareItem>());
    }
}

void SharingViewController::finishPreparing(const std::shared_ptr<ShareItem>& item) {
    // Only the first report of a preparation counts; a late or repeated one is ignored.
    if (!preparing_) {
        return;
    }
    preparing_ = false;
    ToolsManager::sharedToolsManager().setIsProcessing(false);
    // The renderer forgets the run folder, so no later rendering writes into a folder that endRun
    // is about to remove.
    services_.renderer->setOutputFolder(std::nullopt);
    shareItem_ = item;
    if (forPrint_) {
        // printing_ is set before the handler runs, so a finishPrintingWithStatus called from
        // inside the handler is still accepted. With no handler, printing is reported as failed at
        // once.
        printing_ = true;
        if (printHandler_) {
            printHandler_(item);
        } else {
            finishPrintingWithStatus(false);
        }
    } else {
        platform::StatusBarOverlay::sharedOverlay()->showMessage(kSharing, platform::StatusBarActivity::Shown,
                                                                 true);
        SharingChain::Flags flags{};
        const auto& defaults = UserDefaults::standardUserDefaults();
        // The chain reads the ticks as they are when preparation ends, not when share() was
        // called.
        for (int row = 0; row < SharingChain::kStepCount; ++row) {
            flags[row] = defaults.boolForKey(sharerKey(row));
        }
        chain_->start(item, flags, platform::weakCall(weak_from_this(), [](SharingViewController& self) {
                          self.finishSharing();
                      }));
    }
    preparationBlock_.end();
}

void SharingViewController::finishSharing() {
    platform::StatusBarOverlay::sharedOverlay()->dismiss(true);
    // The folder and item are dropped before isSharing_ clears, so a new run cannot start while
    // the old folder still exists.
    endRun();
    isSharing_ = false;
    post("SharingFinished");
}

void SharingViewController::finishPrintingWithStatus(bool completed) {
    // Only the first report of a print is handled; later ones are ignored.
    if (!printing_) {
        return;
    }
    printing_ = false;
    platform::logAnalyticsEvent(kPrintAnalyticsEvent);
    auto overlay = platform::StatusBarOverlay::sharedOverlay();
    if (completed) {
        overlay->showSuccessMessage(kPrintingDone, kPrintMessageDuration, true);
    } else {
        overlay->showErrorMessage(kPrintingError, kPrintMessageDuration, true);
    }
    endRun();
    post("SharingFinished");
}

void SharingViewController::endRun() {
    // Resetting the RunFolder is what removes the run's folder.
    runFolder_.reset();
    shareItem_.reset();
}

void SharingViewController::removeAbandonedRunFolders() {
    // Runs after a killed process never reached endRun, so their folders are found by the shared
    // name prefix instead.
    RunFolder::removeAbandoned(kRunFolderPrefix);
}

} // namespace scribora
