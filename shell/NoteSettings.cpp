/*
 * Runs the panel that creates or edits a notebook: a title field, a category carousel, a paper
 * strip, passcode buttons and a cover over the strip while a category's pack is not installed.
 * setData picks the notebook, or makes a fresh one from the last used category and paper, and
 * update fills the controls and selects the category. categorySelected starts a cancellable
 * background listing of that category's thumbnails; searchFinished fills the strip, shows or hides
 * the pack cover and restores the paper position. Install-state notifications reach
 * stateChangedSelector, and the pack button starts a download. Create writes the choices into the
 * notebook, adds a new one to the manager and calls the save callback; Cancel stops the listing
 * and calls the cancel callback.
 */
#include "shell/NoteSettings.h"

#include "model/DownloadManager.h"
#include "model/FilesUtils.h"
#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/graphics/Font.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/CategoryLabel.h"
#include "shell/HorizontalScrollView.h"
#include "shell/PanelStyle.h"
#include "shell/PaperThumbnails.h"

#include <algorithm>
#include <filesystem>

namespace scribora {

using namespace platform;

namespace {

constexpr int kCancelTag = 1;
constexpr int kCreateTag = 2;
constexpr int kTitleFieldTag = 3;
constexpr int kCarouselTag = 4;
constexpr int kStripTag = 5;
constexpr int kPasscodeTag = 6;
constexpr int kChangeTag = 7;
// The gap on each side of the pack title within the cover.
constexpr double kPackTitleInset = 10;
constexpr const char* kThumbSuffix = "_thumb";

// Dims the strip while its pack is missing; only its button takes touches,
// so a tap on a paper still reaches the strip (and starts the download).
class PackCoverView : public View {
public:
    using View::View;
    // A hit on the cover itself gives nullptr, so the touch falls through to the strip below; a
    // hit on any subview, such as the pack button, keeps it.
    std::shared_ptr<View> hitTest(Point point, const Event* event) override {
        auto hit = View::hitTest(point, event);
        return hit.get() == this ? nullptr : hit;
    }
};

// The paper whose thumbnail is `thumbPath`: same folder and name, without
// the thumbnail marker. None when the category has no such paper.
std::optional<std::string> paperForThumbnail(const std::string& thumbPath,
                                             const std::vector<std::string>& papers) {
    // Only stems are compared. Example: "x/Lined/grid_thumb.png" has stem "grid_thumb", which
    // becomes "grid" and matches "y/Lined/grid.jpg". A stem that is only "_thumb" is kept whole,
    // and the first paper with the same stem wins.
    const std::filesystem::path thumb(thumbPath);
    std::string stem = thumb.stem().string();
    if (stem.size() > std::strlen(kThumbSuffix) && stem.ends_with(kThumbSuffix)) {
        stem.resize(stem.size() - std::strlen(kThumbSuffix));
    }
    for (const auto& paper : papers) {
        if (std::filesystem::path(paper).stem().string() == stem) {
            return paper;
        }
    }
    return std::nullopt;
}

// "<category folder>/<file name>" of a full path.
std::string storedPaperName(const std::string& path) {
    // Example: "/data/Lined/blue.png" becomes "Lined/blue.png".
    const std::filesystem::path file(path);
    return stringWithFormat("%s/%s", file.parent_path().filename().string().c_str(),
                            file.filename().string().c_str());
}

// Each thumbnail is loaded by its own path, so an unreadable file leaves a
// blank paper in its place and entry i stays the paper of path i.
std::vector<PapersScrollView::Entry> loadEntries(const std::vector<std::string>& paths,
                                                 const std::atomic<bool>& cancelled) {
    // The cancel flag lets a listing that is no longer wanted stop inside the loader; the entries
    // keep the order of the paths.
    std::vector<platform::Image> images = paper_thumbnails::load(paths, cancelled);
    std::vector<PapersScrollView::Entry> entries(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        entries[i] = {paper_thumbnails::paperTitle(paths[i]), std::move(images[i])};
    }
    return entries;
}

// Sets only the frame, tag and title; the caller adds styling and targets.
std::shared_ptr<Button> panelButton(const Rect& frame, int tag, const std::string& title) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(frame);
    button->setTag(tag);
    button->setTitle(title);
    return button;
}

} // namespace

NoteSettings::NoteSettings(const Rect& frame) : View(frame) {}

NoteSettings::~NoteSettings() = default;

// Everything that hands out self lives here rather than in the constructor, as shared_from_this
// needs an owning shared_ptr, which does not exist yet inside the constructor.
void NoteSettings::didCreate() {
    View::didCreate();
    panel_style::addBackground(*this);
    const double width = bounds().width();

    titleLabel_ = View::create<Label>(Rect(100, 12, width - 200, 32));
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setFont(Font("Helvetica-Bold", 20));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setShadowColor(Color::fromWhite(0, 0.5));
    titleLabel_->setShadowOffset(Size{0, -1});
    titleLabel_->setText("New Notebook");
    addSubview(titleLabel_);

    titleTextField_ = View::create<TextField>(Rect(20, 72, width - 40, 36));
    titleTextField_->setTag(kTitleFieldTag);
    titleTextField_->setBorderStyle(TextBorderStyle::RoundedRect);
    titleTextField_->setFont(Font("Helvetica", 18));
    titleTextField_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    titleTextField_->setPlaceholder(kUntitled);
    addSubview(titleTextField_);

    categoryScrollView_ = View::create<HorizontalScrollView>(Rect(20, 120, width - 40, 50));
    categoryScrollView_->setTag(kCarouselTag);
    addSubview(categoryScrollView_);

    papersScrollView_ = View::create<PapersScrollView>(Rect(10, 174, width - 20, 300));
    papersScrollView_->setTag(kStripTag);
    addSubview(papersScrollView_);

    // The cover copies the strip's frame and is added after it, so it lies over the strip.
    packView_ = View::create<PackCoverView>(papersScrollView_->frame());
    packView_->setBackgroundColor(Color::fromWhite(0, 0.55));
    packView_->setHidden(true);
    // Its row spans the cover, not the panel: wider, a long title ran past
    // the strip's edge and off the cover's centre.
    const Rect cover = packView_->bounds();
    packTitleLabel_ = View::create<Label>(Rect(kPackTitleInset, 0, cover.width() - 2 * kPackTitleInset, 30));
    packTitleLabel_->setAdjustsFontSizeToFitWidth(true);
    packTitleLabel_->setMinimumFontSize(12);
    packTitleLabel_->setBackgroundColor(Color::clear());
    packTitleLabel_->setTextColor(Color::white());
    packTitleLabel_->setFont(Font("Helvetica-Bold", 18));
    packTitleLabel_->setTextAlignment(TextAlignment::Center);
    packView_->addSubview(packTitleLabel_);
    addSubview(packView_);

    createButton_ = panelButton(Rect(width - 90, 12, 80, 32), kCreateTag, "Create");
    setPasscode_ = panelButton(Rect(20, 486, width - 40, 40), kPasscodeTag, "Turn Passcode On");
    changePasscode_ = panelButton(Rect(20, 526, width - 40, 40), kChangeTag, "Change Passcode");
    auto self = std::static_pointer_cast<NoteSettings>(shared_from_this());
    std::weak_ptr<NoteSettings> weak = self;
    // The handler holds the panel weakly, so the registration kept in statusObserver_ does not
    // keep the panel alive.
    statusObserver_ = NotificationCenter::defaultCenter().addObserverForName(
        InAppObject::kStatusChangedNotification, [weak](const Notification& notification) {
            if (auto panel = weak.lock()) {
                panel->stateChangedSelector(notification.object.asObject<InAppObject>());
            }
        });

    auto cancel = panelButton(Rect(10, 12, 80, 32), kCancelTag, "Cancel");
    panel_style::styleButton(*cancel, "normal_btn.png", "over_btn.png");
    cancel->addTarget(self, &NoteSettings::cancelButtonTouchSelector, ControlEventTouchUpInside);
    addSubview(cancel);
    panel_style::styleButton(*createButton_, "blue_btn.png", "blue_btn_over.png");
    createButton_->addTarget(self, &NoteSettings::createButtonTouchSelector, ControlEventTouchUpInside);
    addSubview(createButton_);
    panel_style::styleButton(*setPasscode_, "up_normal.png", "up_over.png");
    setPasscode_->addTarget(self, &NoteSettings::setPasscodeButtonTouchSelector, ControlEventTouchUpInside);
    addSubview(setPasscode_);
    panel_style::styleButton(*changePasscode_, "down_normal.png", "down_over.png", "down_disabled.png");
    changePasscode_->addTarget(self, &NoteSettings::changePasscode, ControlEventTouchUpInside);
    // Stays disabled until a passcode is set; updatePasscode enables it when passcode_ holds a
    // value.
    changePasscode_->setEnabled(false);
    addSubview(changePasscode_);

    // The carousel and the strip report picks through target-actions to categorySelected and
    // paperSelected.
    categoryScrollView_->setItemSelected(TargetAction<int>(self, &NoteSettings::categorySelected));
    papersScrollView_->setItemSelected(TargetAction<int>(self, &NoteSettings::paperSelected));
    titleTextField_->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
    initPackView();
}

void NoteSettings::initPackView() {
    auto self = std::static_pointer_cast<NoteSettings>(shared_from_this());
    // Starts at 74 x 30 with the title for state 0; stateChangedSelector resizes and retitles it
    // for each state.
    packButton_ = panelButton(Rect(0, 0, 74, 30), 0, TarvelUtils::getTitleForButtonWithInAppState(0));
    const std::string normal = "red_btn.png";
    panel_style::styleButton(*packButton_, normal, "red_btn_over.png", normal);
    // The selected state uses a stretchable image with 6-point caps, so wider titles stretch only
    // the middle.
    packButton_->setBackgroundImage(imageNamed(normal).resizableImageWithCapInsets(EdgeInsets{0, 6, 0, 6}),
                                    ControlStateSelected);
    packButton_->setTitleFont(Font("Helvetica-Bold", 12));
    packButton_->addTarget(self, &NoteSettings::packButtonTouchSelector, ControlEventTouchUpInside);
    packButton_->setCenter(Point{packView_->bounds().width() / 2, 55});
    packView_->addSubview(packButton_);
}

void NoteSettings::setData(const std::shared_ptr<Note>& note) {
    // An edited notebook is changed in place. A new one is only a fresh Note until Create adds it
    // to the manager.
    if (note) {
        titleLabel_->setText("Edit Notebook");
        data_ = note;
        isNew_ = false;
    } else {
        titleLabel_->setText("New Notebook");
        auto fresh = std::make_shared<Note>();
        auto& registry = NotesManager::sharedNotesManager();
        fresh->setCategoryIndex(registry.lastUsedCategory());
        fresh->setPaperIndex(registry.lastUsedPaper());
        data_ = fresh;
        isNew_ = true;
    }
}

// Does nothing until setData has given a notebook.
void NoteSettings::update() {
    if (!data_) {
        return;
    }
    titleTextField_->setText(data_->noteTitle().value_or(std::string()));
    createButton_->setTitle(std::string(isNew_ ? "Create" : "Save"));
    // Categories are fetched on the first update only and kept afterwards.
    if (categoryScrollView_->dataProvider().empty()) {
        categoryScrollView_->setDataProvider(FilesUtils::getCategories()); // made before the papers were in
    }
    // The indices come from the notebook now, not when the carousel's move ends.
    const int categories = int(categoryScrollView_->dataProvider().size());
    int category = data_->categoryIndex();
    // An out-of-range index falls back to 0; for example, index 7 with 5 categories selects 0.
    if (category < 0 || category >= categories) {
        category = 0;
    }
    // Cancelling and clearing listedCategory_ defeats the early return in categorySelected, so the
    // category is listed again even when it is already current.
    stopListing();
    listedCategory_ = -1;
    categorySelected(category);
    categoryScrollView_->setIndex(category);
    // The passcode is copied and changed only in the panel; it reaches the notebook only on
    // Create.
    passcode_ = data_->passcode();
}

void NoteSettings::updatePasscode() {
    setPasscode_->setTitle(std::string(passcode_ ? "Turn Passcode Off" : "Turn Passcode On"));
    changePasscode_->setEnabled(passcode_.has_value());
}

std::string NoteSettings::categoryTitle(int index) const {
    const auto& titles = categoryScrollView_->dataProvider();
    // An out-of-range index gives an empty string.
    return index >= 0 && std::size_t(index) < titles.size() ? titles[std::size_t(index)] : std::string();
}

void NoteSettings::categorySelected(int index) {
    // Example: with category 2 current and its listing running or finished, a second pick of 2
    // returns here. A new category, or one whose listing was cancelled, goes on.
    if (index == categoryIndex_ && (isListing() || listedCategory_ == index)) {
        return; // already shown or on its way
    }
    auto& registry = NotesManager::sharedNotesManager();
    // Any new category resets the last used paper to 0. The notebook's own paper is restored only
    // when the notebook belongs to this category.
    registry.setLastUsedCategory(index);
    registry.setLastUsedPaper(0);
    categoryIndex_ = index;
    paperIndex_ = data_ && data_->categoryIndex() == index ? data_->paperIndex() : 0;
    // A category without a pack gives an empty pointer, which the rest of the panel treats as
    // installed.
    currentObject_ = InAppManager::sharedInAppManager()->getInAppObjectByTitle(categoryTitle(index));
    startListing(index);
}

void NoteSettings::stopListing() {
    listing_.cancel();
}

void NoteSettings::startListing(int category) {
    std::weak_ptr<NoteSettings> weak = std::static_pointer_cast<NoteSettings>(shared_from_this());
    listing_.start(
        [category](const std::atomic<bool>& cancelled) {
            ListedPapers listed;
            // Paths and entries are built together in the worker, so entry i stays the thumbnail
            // of path i.
            listed.paths = FilesUtils::getThumbsFilesListInCategory(category);
            listed.entries = loadEntries(listed.paths, cancelled);
            return listed;
        },
        [weak, category](ListedPapers listed) {
            if (auto panel = weak.lock()) {
                panel->searchFinished(std::move(listed.entries), std::move(listed.paths), category);
            }
        });
}

void NoteSettings::searchFinished(std::vector<PapersScrollView::Entry> entries,
                                  std::vector<std::string> thumbPaths, int category) {
    // Taken before the entries are moved into the strip.
    const bool empty = entries.empty();
    papersScrollView_->setDataProvider(std::move(entries));
    listedThumbPaths_ = std::move(thumbPaths);
    listedCategory_ = category;
    stopListing();

    bool installed = true;
    auto pack = currentObject_.lock();
    if (pack) {
        pack->setState(pack->state()); // every observer, this panel included, refreshes
        // With no pack, the category counts as installed.
        installed = pack->state() == InAppObject::Installed;
    }
    if (!installed) {
        // Example: category "Nature" gives "Nature Pack". The strip stops taking picks and is
        // handed the pack.
        packTitleLabel_->setText(stringWithFormat("%s Pack", categoryTitle(category).c_str()));
        papersScrollView_->setCanSelect(false);
        packView_->setHidden(false);
        papersScrollView_->setInAppObject(pack);
    } else {
        papersScrollView_->setCanSelect(true);
        packView_->setHidden(true);
    }
    if (!empty) {
        // Example: a saved position of 9 in a category now listing 6 papers becomes 0.
        if (paperIndex_ < 0 || std::size_t(paperIndex_) >= listedThumbPaths_.size()) {
            paperIndex_ = 0; // the category has fewer papers than it had
        }
        papersScrollView_->setIndex(paperIndex_);
        papersScrollView_->scrollToCurrentItem();
    }
    log("Papers listed: " + categoryTitle(category) + " (" + std::to_string(listedThumbPaths_.size()) + ")");
}

void NoteSettings::paperSelected(int index) {
    // No range check here; createButtonTouchSelector checks the position against the listing.
    NotesManager::sharedNotesManager().setLastUsedPaper(index);
    paperIndex_ = index;
}

void NoteSettings::stateChangedSelector(const std::shared_ptr<InAppObject>& item) {
    // The panel is kept between showings: a pack of any category, installed
    // from the store too, gets its colour in the row now.
    categoryScrollView_->showInstallStates();
    auto pack = currentObject_.lock();
    // Other packs only recolour the carousel.
    if (!item || item != pack) {
        return;
    }
    const int state = item->state();
    // The button is resized for the new state about its old centre.
    const Point center = packButton_->center();
    packButton_->setTitle(TarvelUtils::getTitleForButtonWithInAppState(state));
    const Size size = TarvelUtils::getSizeForButtonWithInAppState(state);
    packButton_->setBounds(Rect(0, 0, size.width, size.height));
    packButton_->setCenter(center);
    // A download can be started only while the pack is not installed.
    packButton_->setEnabled(state == InAppObject::NotInstalled);
    if (state != InAppObject::Installed) {
        return;
    }
    papersScrollView_->setCanSelect(true);
    packView_->setHidden(true);
    // The strip's position is restored only when a listing of the current category is in place.
    if (!listedThumbPaths_.empty() && listedCategory_ == categoryIndex_) {
        papersScrollView_->setIndex(paperIndex_);
    }
}

void NoteSettings::packButtonTouchSelector() {
    // Looks the pack up again by the current title; a category with no pack does nothing.
    auto item = InAppManager::sharedInAppManager()->getInAppObjectByTitle(categoryTitle(categoryIndex_));
    if (item) {
        DownloadManager::sharedDownloadManager()->downloadItem(item);
    }
}

void NoteSettings::setPasscodeButtonTouchSelector() {
    if (passcode_) {
        // The callbacks decide what happens; passcode_ is not changed here.
        removePasscodeSelector_();
    } else {
        setPasscodeSelector_();
    }
}

void NoteSettings::changePasscode() {
    changePasscodeSelector_();
}

void NoteSettings::createButtonTouchSelector() {
    auto pack = currentObject_.lock();
    // Refuses while there is no notebook, while a listing runs, or while the pack is not
    // installed.
    if (!data_ || isListing() || (pack && pack->state() != InAppObject::Installed)) {
        return;
    }
    // The paper is the one the strip shows at the chosen position, found by
    // its own name; a position outside the listing refuses the Create.
    if (listedCategory_ != categoryIndex_ || paperIndex_ < 0 ||
        std::size_t(paperIndex_) >= listedThumbPaths_.size()) {
        return;
    }
    const std::string& thumbPath = listedThumbPaths_[std::size_t(paperIndex_)];
    // The paper is matched by stem among the category's full files; no match refuses the Create.
    const auto paperPath = paperForThumbnail(thumbPath, FilesUtils::getFilesListInCategory(categoryIndex_));
    if (!paperPath) {
        return;
    }

    logAnalyticsEvent("Пользователь нажал на кнопку Create в попап окне создания новой заметки");
    endEditing(true);
    const std::string typed = titleTextField_->text();
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); "Café" is 5 bytes and
    // counts as 4.
    const auto characters =
        std::count_if(typed.begin(), typed.end(), [](char c) { return (c & 0xC0) != 0x80; });
    logAnalyticsEvent(stringWithFormat("Размер имени Notebook: %d", int(characters)));
    const auto& entries = papersScrollView_->dataProvider();
    if (std::size_t(paperIndex_) < entries.size()) {
        logAnalyticsEvent(
            stringWithFormat("Название бумаги: %s", entries[std::size_t(paperIndex_)].title.c_str()));
    }

    auto note = data_;
    // An empty title stores kUntitled.
    note->setNoteTitle(typed.empty() ? std::string(kUntitled) : typed);
    note->setCategoryIndex(categoryIndex_);
    note->setPaperIndex(paperIndex_);
    note->setPasscode(passcode_);
    note->setBackgroundFile(storedPaperName(*paperPath));
    note->setBackgroundThumbFile(storedPaperName(thumbPath));
    const bool edited = !isNew_;
    // Only a new notebook is added; an edited one is already the manager's object, changed in
    // place.
    if (isNew_) {
        NotesManager::sharedNotesManager().addNewNote(note);
    }
    // data_ is cleared after the save callback, so the callback still runs with the notebook set;
    // setData must come again before the next update.
    currentObject_.reset();
    saveSelector_(edited);
    data_.reset();
}

void NoteSettings::cancelButtonTouchSelector() {
    logAnalyticsEvent("Пользователь нажал на кнопку Cancel в попап окне создания новой заметки");
    endEditing(true);
    stopListing();
    // The reset makes the next update list the category again.
    listedCategory_ = -1;
    currentObject_.reset();
    cancelSelector_();
}

bool NoteSettings::shouldChangeCharactersInRange(TextField&, TextRange, const std::string& replacement) {
    // Deletions are always allowed; other text needs only its start to be a letter, digit or
    // whitespace.
    return replacement.empty() || beginsWithLetterDigitOrWhitespace(replacement);
}

// The empty override stops touches here, so views behind the panel never receive them.
void NoteSettings::touchesBegan(const TouchSet&, const Event&) {
    // Touches on the panel go no further.
}

} // namespace scribora
