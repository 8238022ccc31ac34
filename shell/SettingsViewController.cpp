/*
 * Runs a three-section settings table: a guide row, two service rows and an auto-save row whose
 * footer holds text lines and a clean-up button. cellForRowAtIndexPath fills the rows from
 * services_ and the user defaults, and didSelectRowAtIndexPath posts the tutorial notification,
 * logs a service in or out, or flips the auto-save default. Notifications registered in observe
 * reload the table when services change, or re-check the Documents folder; the destructor
 * unregisters them. A sharer may not yet know its kept link: checkService asks each one, once, to
 * post an update when it does, and switchService waits for it before acting.
 */
#include "shell/SettingsViewController.h"

#include "editor/ResizableImage.h"
#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/security/CachedSecret.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TableViewCell.h"
#include "sharing/DropBoxSharer.h"
#include "sharing/EvernoteSharer.h"
#include "sharing/ServiceSharer.h"
#include "sharing/iTunesSharer.h"

namespace scribora {

using namespace platform;

namespace {

constexpr const char* kSettingsCellIdentifier = "Cell";
// Section indexes for numberOfSectionsInTableView's three sections; the switches treat any section
// other than 0 or 1 as auto-save.
constexpr int kGuideSection = 0;
constexpr int kServicesSection = 1;
constexpr int kAutoSaveSection = 2;
constexpr const char* kShowTutorial = "Show Tutorial";

struct ServiceRow {
    const char* title;
    const char* icon;
    const char* analyticsEvent;
};
// Indexed by row within the services section, in the same order as service(row): row 0 is
// services_.dropBox, row 1 services_.evernote.
constexpr ServiceRow kServiceRows[] = {
    {"DropBox", "dropbox.png", "Выбрали в настройках DropBox"},
    {"Evernote", "evetnote.png", "Выбрали в настройках Evernote"},
};

const Color kFooterGrey{0.33203125, 0.33203125, 0.33203125, 1};
const Color kShadowGrey{0.05078125, 0.05078125, 0.05078125, 1};

std::shared_ptr<Label> footerLine(const std::string& text, double y, double width) {
    auto label = View::create<Label>(Rect(10, y, width - 20, 20));
    label->setText(text);
    label->setUserInteractionEnabled(false);
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(kFooterGrey);
    label->setShadowColor(Color::white());
    label->setShadowOffset(Size{0, 1});
    label->setFont(Font::systemFont(12));
    return label;
}

} // namespace

SettingsViewController::Services SettingsViewController::Services::standard() {
    return {DropBoxSharer::sharedDropBoxSharer(), EvernoteSharer::sharedEvernoteSharer()};
}

// observe needs shared_from_this, so it cannot run in the constructor.
std::shared_ptr<SettingsViewController> SettingsViewController::create(Services services) {
    std::shared_ptr<SettingsViewController> controller(new SettingsViewController(std::move(services)));
    controller->observe();
    return controller;
}

// Removes every registration made for this object in observe.
SettingsViewController::~SettingsViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SettingsViewController::observe() {
    auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(self, &SettingsViewController::servicesWasUpdated,
                       ServiceSharer::kServicesWasUpdatedNotification);
    // A kept link that came after the keyring's time-out.
    center.addObserver(self, &SettingsViewController::servicesWasUpdated, kLateSecretNotification);
    // Adapts the notification to documentsFolderUpdated, which takes no argument.
    center.addObserver(
        self, [](SettingsViewController& c, const Notification&) { c.documentsFolderUpdated(); },
        iTunesSharer::kDocumentsFolderUpdatedNotification);
}

// A 320 by 345 view, with the table filling it and resizing along with it.
void SettingsViewController::loadView() {
    auto view = View::create<View>(Rect(0, 0, kWidth, kHeight));
    view->setBackgroundColor(Color{0.85, 0.87, 0.9, 1});
    tableView_ = TableView::create(view->bounds(), TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    // The table gets weak pointers, so the table the controller owns does not keep the controller
    // alive.
    tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    view->addSubview(tableView_);
    setView(view);
}

// The button goes with the views, so clearButton() is null until the next footer is built.
void SettingsViewController::viewDidUnload() {
    clearButton_.reset();
    tableView_.reset();
}

// Each appearance re-checks the folder, so a folder emptied elsewhere disables the button.
void SettingsViewController::viewDidAppear(bool) {
    documentsFolderUpdated();
}

void SettingsViewController::servicesWasUpdated(const Notification&) {
    if (tableView_) {
        tableView_->reloadData();
    }
    // checkService runs for both rows here, so logging also arranges the late redraw for any link
    // still unknown.
    log("Settings: DropBox " + checkService(0) + ", Evernote " + checkService(1));
}

// Only ever disables the button. A failed listing (no result) counts as empty, just as an empty
// list does.
void SettingsViewController::documentsFolderUpdated() {
    const auto files = FilesUtils::getAllFilesInFolder(FilesUtils::getDocumentsFolder());
    if (clearButton_ && (!files || files->empty())) {
        clearButton_->setEnabled(false);
    }
}

// Either way a two-second status message is shown, and the re-check then disables the button once
// the folder is empty.
void SettingsViewController::clearButtonTouchSelector() {
    logAnalyticsEvent("Очистили папку iTunes");
    const bool cleaned = FilesUtils::removeAllFilesInFolder(FilesUtils::getDocumentsFolder());
    auto overlay = StatusBarOverlay::sharedOverlay();
    if (cleaned) {
        overlay->showSuccessMessage(kCleanedMessage, kMessageDuration, true);
    } else {
        overlay->showErrorMessage(kCleanFailedMessage, kMessageDuration, true);
    }
    documentsFolderUpdated();
}

// The table

const std::shared_ptr<ServiceSharer>& SettingsViewController::service(int row) const {
    // Any row other than 0 maps to the second service.
    return row == 0 ? services_.dropBox : services_.evernote;
}

// linkAwaited_ limits the wait to one per row over the controller's life; it is mutable because
// this method is const. With no sharer the row reads "Log In".
std::string SettingsViewController::checkService(int row) const {
    const auto& sharer = service(row);
    if (sharer && !sharer->isLinkKnown() && !linkAwaited_[row]) {
        // The rows are drawn again once the kept link has come from the keyring.
        linkAwaited_[row] = true;
        // The callback captures nothing and posts the services notification, which reloads the
        // table through servicesWasUpdated.
        sharer->whenLinkKnown([] {
            NotificationCenter::defaultCenter().postNotificationName(
                ServiceSharer::kServicesWasUpdatedNotification);
        });
    }
    return sharer && sharer->isAuthorized() ? kLogOut : kLogIn;
}

int SettingsViewController::numberOfRowsInSection(TableView&, int section) {
    return section == kServicesSection ? 2 : 1;
}

std::shared_ptr<TableViewCell> SettingsViewController::cellForRowAtIndexPath(TableView& table,
                                                                             const IndexPath& path) {
    // A reused cell is reset (selection, accessory, image, detail) so that nothing from its
    // previous row remains.
    auto cell = table.dequeueReusableCellWithIdentifier(kSettingsCellIdentifier);
    if (!cell) {
        cell = TableViewCell::create(TableViewCellStyle::Value1, kSettingsCellIdentifier);
    }
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    cell->setAccessoryType(TableViewCellAccessoryType::None);
    cell->imageView()->setImage(Image());
    cell->detailTextLabel()->setText("");
    switch (path.section) {
    case kGuideSection:
        cell->textLabel()->setText("Welcome Guide");
        break;
    case kServicesSection:
        cell->textLabel()->setText(kServiceRows[path.row].title);
        cell->detailTextLabel()->setText(checkService(path.row));
        cell->imageView()->setImage(imageNamed(kServiceRows[path.row].icon));
        break;
    default:
        cell->textLabel()->setText("Autosave Notebook");
        // The checkmark mirrors the stored default each time the row is drawn.
        cell->setAccessoryType(
            UserDefaults::standardUserDefaults().boolForKey(NotesManager::kAutoSaveEnabledKey)
                ? TableViewCellAccessoryType::Checkmark
                : TableViewCellAccessoryType::None);
        break;
    }
    return cell;
}

// Only the auto-save section has a footer; the others get height 0.
std::optional<double> SettingsViewController::heightForFooterInSection(TableView&, int section) {
    return section == kAutoSaveSection ? kFooterHeight : 0;
}

std::shared_ptr<View> SettingsViewController::viewForFooterInSection(TableView&, int section) {
    if (section != kAutoSaveSection) {
        return nullptr;
    }
    // The footer's layout fills its 133 points: a line at 0, the button from 30 to 73, and lines
    // at 93 and 113.
    const double width = view()->bounds().size.width;
    auto footer = View::create<View>(Rect(0, 0, width, kFooterHeight));
    footer->addSubview(footerLine("Automatically saves your notes every 7 minutes", 0, width));

    // Replaced each time the footer is built, so documentsFolderUpdated acts on the newest footer,
    // whose button starts enabled.
    clearButton_ = View::create<Button>(ButtonType::Custom, Rect(10, 30, width - 20, 43));
    clearButton_->setTitle("Clean up your iTunes Folder");
    clearButton_->setTitleFont(Font::boldSystemFont(14));
    clearButton_->setTitleColor(Color::white());
    clearButton_->setTitleShadowColor(kShadowGrey);
    clearButton_->setTitleShadowOffset(Size{0, -1});
    clearButton_->setBackgroundImage(
        resizableImageWithInsets(imageNamed("btn-red.png"), EdgeInsets{0, 6, 0, 6}));
    auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    clearButton_->addTarget(self, &SettingsViewController::clearButtonTouchSelector,
                            ControlEventTouchUpInside);
    footer->addSubview(clearButton_);

    footer->addSubview(footerLine("Scribora v1.1", 93, width));
    footer->addSubview(footerLine("Your notebooks stay on this computer", 113, width));
    return footer;
}

// Logs out of a linked service, or starts its login.
void SettingsViewController::switchService(TableView& table, const IndexPath& path) {
    const auto& sharer = service(path.row);
    if (!sharer) {
        return;
    }
    // Waits for the link, then runs again against the current table, provided the controller and
    // its table still exist.
    if (!sharer->isLinkKnown()) {
        // Which of the two it is needs the kept link first.
        sharer->whenLinkKnown(weakCall(weak_from_this(), [path](ViewController& self) {
            auto& settings = static_cast<SettingsViewController&>(self);
            if (settings.tableView_) {
                settings.switchService(*settings.tableView_, path);
            }
        }));
        return;
    }
    // After logout only that cell's label changes, without a reload; the cell is null if it is off
    // screen.
    if (sharer->isAuthorized()) {
        sharer->logout();
        if (auto cell = table.cellForRowAtIndexPath(path)) {
            cell->detailTextLabel()->setText(kLogIn);
        }
    } else {
        sharer->loginFromViewController(view());
    }
}

void SettingsViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    // Deselects with animation, so the gray selection only flashes.
    table.deselectRowAtIndexPath(path, true);
    switch (path.section) {
    case kGuideSection:
        logAnalyticsEvent("Открыли Tutorial из окна Settings - Welcome Guide");
        NotificationCenter::defaultCenter().postNotificationName(kShowTutorial);
        return;
    case kServicesSection: {
        logAnalyticsEvent(kServiceRows[path.row].analyticsEvent);
        switchService(table, path);
        return;
    }
    default: {
        auto& defaults = UserDefaults::standardUserDefaults();
        // Writes the inverse of the stored value and synchronizes at once. The visible cell is
        // updated from the old value: on becomes no checkmark.
        const bool wasOn = defaults.boolForKey(NotesManager::kAutoSaveEnabledKey);
        defaults.setBool(!wasOn, NotesManager::kAutoSaveEnabledKey);
        defaults.synchronize();
        if (auto cell = table.cellForRowAtIndexPath(path)) {
            cell->setAccessoryType(wasOn ? TableViewCellAccessoryType::None
                                         : TableViewCellAccessoryType::Checkmark);
        }
        logAnalyticsEvent(wasOn ? "Отключили режим Autosave" : "Включили режим Autosave");
        return;
    }
    }
}

} // namespace scribora
