/*
 * Holds one notebook's pages and current page, and keeps the current page inside the list through
 * removal, paging and reading. It collects the files of removed pages until takeFilesLetGo hands
 * them to the next archive write. Paging and removal post notifications through the default
 * center. Reading a keyed archive restores each field and rejects the notebook when the coder
 * reports a failure. It then repairs a missing or stray current page, and turns a four-digit plain
 * passcode into its stored form while flagging that the archive should be written again.
 */
#include "model/Note.h"

#include "model/FilesUtils.h"
#include "model/PasscodeDigest.h"
#include "model/RecordCoding.h"
#include "platform/foundation/ArchiveClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace scribora {

namespace {

constexpr const char* kPagesUpdate = "PagesUpdate";
constexpr const char* kMoveToRight = "MoveToRight";
constexpr const char* kMoveToLeft = "MoveToLeft";
constexpr const char* kShowNotification = "ShowNotification";
constexpr const char* kCantSkipEmptyPage = "You can't skip an empty page";

constexpr const char* kPagesKey = "Pages";
constexpr const char* kTitleKey = "Title";
constexpr const char* kIDKey = "ID";
constexpr const char* kCurrentPageKey = "CurrentPage";
constexpr const char* kPasscodeKey = "Passcode";
constexpr const char* kCategoryIndexKey = "CategoryIndex";
constexpr const char* kPaperIndexKey = "PaperIndex";
constexpr const char* kBackgroundFileKey = "BackgroundFile";
constexpr const char* kBackgroundThumbFileKey = "BackgroundThumbFile";
constexpr const char* kDateCreatedKey = "DateCreated";
constexpr const char* kDateModifiedKey = "DateModified";

// Posts with a default-constructed object unless one is given.
void post(const char* name, platform::NotificationObject object = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

// Older versions stored the four digits themselves.
bool isPlainPasscode(const std::string& text) {
    // Exactly four ASCII digits: "0420" is plain, "12345" and "12a4" are not.
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// A notebook read from an archive uses the other constructor, so isNewly_ stays false there until
// setIsNewly.
Note::Note() : isNewly_(true) {
    createPage();
}

// Leaves the pages empty; initWithCoder fills them and then makes sure at least one exists.
Note::Note(FromArchive) {}

void Note::setDateCreated(std::optional<platform::Date> date) {
    dateCreated_ = date;
    if (date) {
        dateModified_ = date;
        // For example, a date 1000.25 seconds after 1970 gives noteID 1000.25, which pages made
        // later by createPage take.
        noteID_ = date->timeIntervalSince1970();
    }
}

std::shared_ptr<Page> Note::createPage() {
    auto page = std::make_shared<Page>();
    page->setCreatedDate(platform::Date::now());
    page->setNoteID(noteID_);
    pages_.push_back(page);
    currentPage_ = page;
    return page;
}

void Note::removePage(const std::shared_ptr<Page>& page) {
    // Held here: `page` may be an element of the list it leaves.
    const std::shared_ptr<Page> removed = page;
    auto found = std::find(pages_.begin(), pages_.end(), removed);
    if (found != pages_.end()) {
        // The removed page's files and thumbnail wait in filesLetGo_ until the next archive write
        // decides whether any archive still names them.
        filesLetGo_.merge(filesNamedBy(*removed));
        filesLetGo_.merge(thumbnailOf(*removed));
        found = pages_.erase(found);
        if (currentPage_ == removed) {
            // erase returns the following page. Removing current C from A,B,C returns end, so B
            // becomes current; removing the only page leaves none.
            currentPage_ = found != pages_.end() ? *found : pages_.empty() ? nullptr : pages_.back();
        }
    }
    post(kPagesUpdate);
}

LibraryNames Note::takeFilesLetGo() {
    return std::exchange(filesLetGo_, {});
}

bool Note::moveToNextPage() {
    auto current = std::find(pages_.begin(), pages_.end(), currentPage_);
    if (current != pages_.end() && std::next(current) != pages_.end()) {
        currentPage_ = *std::next(current);
        // false marks a move to an existing page; the true below marks a page just created.
        post(kMoveToRight, false);
        return true;
    }
    // The last page (or a current page no longer in the list).
    if (currentPage_ && currentPage_->clearPage()) {
        post(kShowNotification, kCantSkipEmptyPage);
        return false;
    }
    createPage();
    post(kMoveToRight, true);
    return true;
}

bool Note::moveToPrevPage() {
    auto current = std::find(pages_.begin(), pages_.end(), currentPage_);
    // There is no page before the first, and no move when the current page is outside the list.
    if (current == pages_.end() || current == pages_.begin()) {
        return false;
    }
    currentPage_ = *std::prev(current);
    post(kMoveToLeft);
    return true;
}

std::string Note::storedFormOfPasscode(const std::string& passcode) {
    return PasscodeDigest::storedForm(passcode);
}

bool Note::passcodeMatchesStoredForm(const std::string& passcode, const std::string& storedForm) {
    return PasscodeDigest::matches(passcode, storedForm);
}

bool Note::isStoredFormOfPasscode(const std::string& text) {
    return PasscodeDigest::isStoredForm(text);
}

std::optional<std::string> Note::backgroundFilePath() const {
    return FilesUtils::pathForStoredName(FilesUtils::inAppFolderPath(), backgroundFile_, 2);
}

std::optional<std::string> Note::backgroundThumbFilePath() const {
    return FilesUtils::pathForStoredName(FilesUtils::inAppFolderPath(), backgroundThumbFile_, 2);
}

std::vector<std::string> Note::archiveClassNames() const {
    return {"Note", "NSObject"};
}

void Note::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Keys and order here match initWithCoder; the dates pass through archivedDate and come back
    // through dateFromArchive.
    coder.encodeObject(platform::ArchiveValue::arrayOf(pages_), kPagesKey);
    coder.encodeObject(noteTitle_, kTitleKey);
    coder.encodeDouble(noteID_, kIDKey);
    coder.encodeObject(currentPage_, kCurrentPageKey);
    coder.encodeObject(passcode_, kPasscodeKey);
    coder.encodeInt32(categoryIndex_, kCategoryIndexKey);
    coder.encodeInt32(paperIndex_, kPaperIndexKey);
    coder.encodeObject(backgroundFile_, kBackgroundFileKey);
    coder.encodeObject(backgroundThumbFile_, kBackgroundThumbFileKey);
    coder.encodeObject(archivedDate(dateCreated_), kDateCreatedKey);
    coder.encodeObject(archivedDate(dateModified_), kDateModifiedKey);
}

std::shared_ptr<platform::Archivable> Note::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto note = std::shared_ptr<Note>(new Note(FromArchive{}));
    note->pages_ = coder.decodeArrayOf<Page>(kPagesKey);
    note->noteTitle_ = coder.decodeString(kTitleKey);
    note->noteID_ = coder.decodeDouble(kIDKey);
    note->currentPage_ = coder.decodeObjectOfClass<Page>(kCurrentPageKey);
    note->passcode_ = coder.decodeString(kPasscodeKey);
    note->categoryIndex_ = coder.decodeInt32(kCategoryIndexKey);
    note->paperIndex_ = coder.decodeInt32(kPaperIndexKey);
    note->backgroundFile_ = coder.decodeString(kBackgroundFileKey).value_or("");
    note->backgroundThumbFile_ = coder.decodeString(kBackgroundThumbFileKey).value_or("");
    note->dateCreated_ = dateFromArchive(coder.decodeDate(kDateCreatedKey));
    note->dateModified_ = dateFromArchive(coder.decodeDate(kDateModifiedKey));
    // Checked after every decode, so one failed field rejects the whole notebook.
    if (coder.failed()) {
        return nullptr;
    }
    // Never left without a page to show, nor with a current page outside the list.
    if (note->pages_.empty()) {
        note->createPage();
    } else if (std::find(note->pages_.begin(), note->pages_.end(), note->currentPage_) ==
               note->pages_.end()) {
        note->currentPage_ = note->pages_.front();
    }
    if (note->passcode_ && isPlainPasscode(*note->passcode_)) {
        note->passcode_ = storedFormOfPasscode(*note->passcode_);
        note->passcodeUpgraded_ = true;
    }
    return note;
}

void Note::registerArchiveClasses() {
    static std::once_flag once;
    // call_once keeps repeated or concurrent calls from registering twice; each name is tied to
    // its class's reader.
    std::call_once(once, [] {
        auto& registry = platform::ArchiveClassRegistry::shared();
        registry.registerClass("Note", &Note::initWithCoder);
        registry.registerClass("Page", &Page::initWithCoder);
        registry.registerClass("StoreElement", &StoreElement::initWithCoder);
        registry.registerClass("TextBoxConfiguration", &TextBoxConfiguration::initWithCoder);
    });
}

} // namespace scribora
