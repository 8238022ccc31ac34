/*
 * Builds and drives a grid cell that shows a notebook, a page or nothing. The cell stacks a sheet
 * picture, a paper thumbnail and a page thumbnail, with a locked sheet picture shown in their
 * place, and adds title and date labels and edit-mode buttons. setUserData switches the content;
 * for a notebook it clears the old thumbnails, fills the labels and sheet pictures, and then
 * loadThumbnails reads the images on a background queue. The images are handed back to the main
 * queue only if the cell still shows that notebook, and a shared generation counter lets a queued
 * read give up before decoding. The delete button records the shown item and posts a question; the
 * question's OK removes that recorded item.
 */
#include "shell/NoteCell.h"

#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QImage>
#include <algorithm>

namespace scribora {

using platform::Image;
using platform::ImageView;
using platform::Label;
using platform::Point;
using platform::Rect;
using platform::View;

namespace {

constexpr const char* kOnePaper = "1_paper.png";
constexpr const char* kThreePapers = "3_papers.png";
constexpr const char* kOnePaperLocked = "1_paper_locked.png";
constexpr const char* kThreePapersLocked = "3_papers_locked.png";
constexpr const char* kSettingsEvent = "Зашли в режим редактирования Notebook";
constexpr double kLabelHeight = 20;
// The delete button sits at a fixed point of the cell, while the settings and unlock buttons
// follow the sheet's centre.
const Point kDeleteButtonCenter{32, 45};

// Labels take no touches, so taps reach the cell. Only the font size differs between the title
// (18) and the date (12).
std::shared_ptr<Label> makeLabel(double fontSize) {
    auto label = View::create<Label>();
    label->setUserInteractionEnabled(false);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(platform::Color::white());
    label->setShadowColor(platform::Color::fromRGBA(0.35546875, 0.234375, 0.13671875, 1));
    label->setShadowOffset(platform::Size{1, 1});
    label->setFont(platform::Font("Helvetica-Bold", fontSize));
    return label;
}

// An image view shows a new sheet at the sheet's own size, about the same centre.
void showSheet(ImageView& view, const char* name) {
    // The centre is read first and set again last, so a new sheet grows or shrinks about the point
    // that layout chose. For example, a 100 x 120 sheet centred at (80, 90), replaced by a 110 x
    // 125 one, stays centred at (80, 90).
    const Image image = platform::imageNamed(name);
    const Point center = view.center();
    view.setImage(image);
    view.setBounds(Rect(Point{}, image.size()));
    view.setCenter(center);
}

// Converted off the main thread to the format painting uses, so that drawing
// a freshly loaded thumbnail costs no more than drawing one shown before.
std::optional<Image> readyToDraw(const std::optional<Image>& image) {
    // Absent and null images both become nullopt, which the setters turn into an empty image.
    if (!image || image->isNull()) {
        return std::nullopt;
    }
    const QImage& pixels = image->qimage();
    // Images with alpha go to premultiplied ARGB32 and opaque ones go to RGB32; an image already
    // in its target format is returned without conversion.
    const QImage::Format format =
        pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (pixels.format() == format) {
        return image;
    }
    // The scale is kept, so the converted image has the same size in points.
    return Image(pixels.convertToFormat(format), image->scale());
}

// Renders at the view's bounds size and the main screen's scale, so the result is whatever the
// view draws now, an empty view included.
Image snapshot(const ImageView& view) {
    platform::BitmapContext context(view.bounds().size, platform::Screen::mainScreen().scale());
    view.renderInContext(context);
    return context.image();
}

} // namespace

NoteCell::NoteCell(int style, std::optional<std::string> reuseIdentifier)
    : QVColumnTableViewCell(style, std::move(reuseIdentifier)) {}

// initUI runs after the base class's didCreate, so contentView() is used only once the base has
// finished its own creation.
void NoteCell::didCreate() {
    QVColumnTableViewCell::didCreate();
    initUI();
}

void NoteCell::initUI() {
    // The order of addSubview sets the stacking: sheet, then paper, then page thumbnail, then
    // labels, with the locked sheet above them all.
    placeHolderView_ = View::create<ImageView>(platform::imageNamed(kOnePaper));
    contentView()->addSubview(placeHolderView_);
    // Paper and page views share one frame, so the page thumbnail lies exactly over its paper.
    paperImageView_ = View::create<ImageView>(PageImageCell::getActualFrameForPageImageView(*this));
    contentView()->addSubview(paperImageView_);
    pageImageView_ = View::create<ImageView>(PageImageCell::getActualFrameForPageImageView(*this));
    contentView()->addSubview(pageImageView_);
    const double width = bounds().size.width;
    title_ = makeLabel(18);
    // These frames follow the sheet's first position; layoutSubviews computes them again once the
    // sheet is centred.
    title_->setFrame(Rect(0, placeHolderView_->frame().maxY() + 5, width, kLabelHeight));
    contentView()->addSubview(title_);
    date_ = makeLabel(12);
    date_->setFrame(Rect(0, title_->frame().maxY(), width, kLabelHeight));
    contentView()->addSubview(date_);
    passcodeImageView_ = View::create<ImageView>(platform::imageNamed(kOnePaperLocked));
    // The locked sheet takes the sheet's frame and stays hidden until setLocked(true).
    passcodeImageView_->setFrame(placeHolderView_->frame());
    passcodeImageView_->setHidden(true);
    contentView()->addSubview(passcodeImageView_);
    touchButton_ = View::create<ImageView>(platform::imageNamed("touch-btn.png"));
    touchButton_->setHidden(true);
    // The touch mark goes on the cell itself, not on contentView, and is shown only while editing.
    addSubview(touchButton_);
}

std::shared_ptr<Note> NoteCell::note() const {
    // Gives nullptr when the data is a page or nothing; page() does the same for notebooks and
    // nothing.
    const auto* note = std::get_if<std::shared_ptr<Note>>(&userData_);
    return note ? *note : nullptr;
}

std::shared_ptr<Page> NoteCell::page() const {
    const auto* page = std::get_if<std::shared_ptr<Page>>(&userData_);
    return page ? *page : nullptr;
}

// Both pictures change together, so the locked form always matches the page count. A layout is
// requested because the new sizes need recentring.
void NoteCell::setSheetImages(const char* sheet, const char* locked) {
    showSheet(*placeHolderView_, sheet);
    showSheet(*passcodeImageView_, locked);
    setNeedsLayout();
}

// A locked notebook shows only the locked sheet; the labels stay visible.
void NoteCell::setLocked(bool locked) {
    passcodeImageView_->setHidden(!locked);
    placeHolderView_->setHidden(locked);
    paperImageView_->setHidden(locked);
    pageImageView_->setHidden(locked);
}

void NoteCell::setUserData(UserData userData) {
    const std::shared_ptr<Note> previous = note();
    userData_ = std::move(userData);
    // Setting the same notebook again keeps the counter, so a read already queued for it goes on.
    // A new notebook, a page or empty data each bumps it, which makes any queued read stop early.
    if (note() != previous || !note()) {
        shownGeneration_->fetch_add(1);
    }
    // Empty data returns the cell to an unlocked one-sheet look with no thumbnails and no date.
    if (std::holds_alternative<std::monostate>(userData_)) {
        setLocked(false);
        setPaperImage(std::nullopt);
        setPageImage(std::nullopt);
        setSheetImages(kOnePaper, kOnePaperLocked);
        date_->setHidden(true);
        return;
    }
    const std::shared_ptr<Note> shown = note();
    // For a page only userData_ is stored; labels and images are left for the page grid to set.
    if (!shown) {
        return; // a page: the page grid gives the images itself
    }
    if (shown != previous) {
        // Never another notebook's pictures while this one's are read.
        setPaperImage(std::nullopt);
        setPageImage(std::nullopt);
    }
    title_->setText(shown->noteTitle().value_or(""));
    updatePageCounts();
    setLocked(shown->passcode().has_value());
    date_->setText(shown->dateCreated() ? TarvelUtils::getActualDateStringFromDate(*shown->dateCreated())
                                        : "");
    date_->setHidden(false);
    // Reads again even when the same notebook is set again; the pictures shown stay until the read
    // replaces them.
    loadThumbnails(shown);
}

void NoteCell::loadThumbnails(const std::shared_ptr<Note>& note) {
    // What the read needs is taken here, on the main thread.
    std::shared_ptr<Page> firstPage = note->pages().empty() ? nullptr : note->pages().front();
    std::optional<std::string> paperPath = note->backgroundThumbFilePath();
    std::weak_ptr<View> weakCell = weak_from_this();
    std::weak_ptr<Note> weakNote = note;
    // The counter is shared by pointer, so it outlives the cell for as long as the queued block
    // holds it.
    const auto generation = shownGeneration_;
    const std::uint64_t shown = generation->load();
    platform::Dispatch::globalQueue(platform::QueuePriority::Default)
        .async([weakCell, weakNote, firstPage, paperPath, generation, shown] {
            // This is the only generation check. A change after it is caught on the main queue by
            // comparing notebooks.
            if (generation->load() != shown) {
                return; // the cell went on to another notebook while this waited
            }
            const std::optional<Image> pageImage =
                readyToDraw(firstPage ? firstPage->readPageImage() : std::nullopt);
            const std::optional<Image> paperImage =
                readyToDraw(paperPath ? std::optional<Image>(Image::fromFile(*paperPath)) : std::nullopt);
            platform::Dispatch::mainQueue().async([weakCell, weakNote, pageImage, paperImage] {
                // weak_from_this yields a View pointer; the cast relies on that view being this
                // NoteCell.
                auto cell = std::static_pointer_cast<NoteCell>(weakCell.lock());
                auto note = weakNote.lock();
                // The comparison uses the notebook itself, so it also catches a change that
                // happened after the generation check.
                if (!cell || !note || cell->note() != note) {
                    return; // reused for another notebook meanwhile
                }
                // Both images are set even when absent, clearing any picture shown before.
                cell->setPaperImage(paperImage);
                cell->setPageImage(pageImage);
            });
        });
}

void NoteCell::setCellType(int cellType) {
    cellType_ = cellType;
    // Only type 1 gets a title here; a later setUserData with a notebook replaces it with the
    // notebook's title.
    if (cellType == 1) {
        title_->setText("Tutorial");
    }
}

void NoteCell::setPageImage(const std::optional<Image>& image) {
    pageImageView_->setImage(image.value_or(Image()));
}

Image NoteCell::getPageImage() const {
    return snapshot(*pageImageView_);
}

void NoteCell::setPaperImage(const std::optional<Image>& image) {
    paperImageView_->setImage(image.value_or(Image()));
}

Image NoteCell::getPaperImage() const {
    return snapshot(*paperImageView_);
}

Rect NoteCell::getPaperFrame() const {
    // The sheet's frame serves as the paper area, both for centring the edit buttons and for the
    // touch test in touchesEnded.
    return placeHolderView_->frame();
}

void NoteCell::updatePageCounts() {
    const auto shown = note();
    // Two or more pages choose the three-sheet pictures. No notebook, or zero or one page, choose
    // one sheet; for example, 2 pages give the three-sheet pictures.
    if (shown && shown->pages().size() >= 2) {
        setSheetImages(kThreePapers, kThreePapersLocked);
    } else {
        setSheetImages(kOnePaper, kOnePaperLocked);
    }
}

bool NoteCell::takeFadeInOnFirstShow() {
    const auto shown = note();
    // A one-shot flag: clearing it on the notebook means the fade plays once for that notebook,
    // whichever cell shows it.
    if (!shown || !shown->isNewly()) {
        return false;
    }
    shown->setIsNewly(false);
    return true;
}

// ---- Edit mode ----

std::shared_ptr<platform::Button> NoteCell::makeButton(const char* normal, const char* highlighted,
                                                       void (NoteCell::*action)()) {
    // Each button is sized to its normal image and targets this cell through shared_from_this, so
    // the cell must be owned by a shared_ptr. Its position is set later by placeEditButtons.
    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    const Image image = platform::imageNamed(normal);
    button->setImage(image, platform::ControlStateNormal);
    button->setImage(platform::imageNamed(highlighted), platform::ControlStateHighlighted);
    button->setFrame(Rect(Point{}, image.size()));
    button->addTarget(std::static_pointer_cast<NoteCell>(shared_from_this()), action,
                      platform::ControlEventTouchUpInside);
    contentView()->addSubview(button);
    return button;
}

void NoteCell::removeEditButtons() {
    // Pointers to the fields let reset() clear the members themselves.
    for (auto* button : {&unlockButton_, &settingsButton_, &deleteButton_}) {
        if (*button) {
            (*button)->removeFromSuperview();
            button->reset();
        }
    }
}

void NoteCell::setEditing(bool editing, bool animated) {
    // Removing first means repeated setEditing(true) never stacks buttons, and setEditing(false)
    // leaves none.
    removeEditButtons();
    touchButton_->setHidden(!editing);
    if (editing) {
        if (const auto shown = note()) {
            // A locked notebook gets only the unlock button, whatever the edit mode or cell type.
            // The settings button needs edit mode 0 and cell type 0. Every type-0 cell gets a
            // delete button, locked or not.
            if (shown->passcode()) {
                unlockButton_ =
                    makeButton("lock_btn_over.png", "lock_btn.png", &NoteCell::unlockButtonTouchSelector);
            } else if (NotesManager::sharedNotesManager().editMode() == 0 && cellType_ == 0) {
                settingsButton_ = makeButton("settings_btn_over.png", "settings_btn.png",
                                             &NoteCell::settingsButtonTouchSelector);
            }
        }
        if (cellType_ == 0) {
            deleteButton_ =
                makeButton("delete_btn.png", "delete_btn.png", &NoteCell::deleteButtonTouchSelector);
        }
    }
    // The buttons are placed before the base class sees the new editing state.
    placeEditButtons();
    QVColumnTableViewCell::setEditing(editing, animated);
}

void NoteCell::settingsButtonTouchSelector() {
    platform::logAnalyticsEvent(kSettingsEvent);
    platform::NotificationCenter::defaultCenter().postNotificationName("ShowSettingsForNote", note());
}

void NoteCell::unlockButtonTouchSelector() {
    // The same button posts a different notification when the cell is not editing.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        isEditing() ? "ShowPasscodeForNoteSettings" : "ShowPasscodeForNote", note());
}

void NoteCell::deleteButtonTouchSelector() {
    // The anchor as seen in the grid's container: 36 x 36 about (32, 42) of the cell.
    Rect grid;
    Point offset;
    // Outside a scroll view, grid and offset keep their default values, so the anchor is computed
    // from the cell's own frame alone.
    if (auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(superview())) {
        grid = scroll->frame();
        offset = scroll->contentOffset();
    }
    const Rect cell = frame();
    // Example: grid origin (0, 100), content offset (0, 300) and cell origin (200, 500) give x = 0
    // - 0 + 200 + 14 = 214 and y = 100 - 300 + 500 + 24 = 324, with a size of 36 x 36.
    const Rect anchor(grid.origin.x - offset.x + cell.origin.x + 32 - 18,
                      grid.origin.y - offset.y + cell.origin.y + 42 - 18, 36, 36);
    questionItem_ = userData_;
    platform::NotificationDictionary info{
        {"Frame", platform::stringFromRect(anchor)},
        {"Target", std::static_pointer_cast<NoteCell>(shared_from_this())},
        {"Selector", "okSelector"},
    };
    platform::NotificationCenter::defaultCenter().postNotificationName("ShowQuestionPopup", std::move(info));
}

void NoteCell::okSelector() {
    // The exchange clears the stored item, so a second OK removes nothing, and an OK with no
    // question asked does nothing.
    const UserData item = std::exchange(questionItem_, UserData{});
    NotesManager& manager = NotesManager::sharedNotesManager();
    if (const auto* shown = std::get_if<std::shared_ptr<Note>>(&item)) {
        const auto& notes = manager.notes();
        // Gone already (removed some other way): nothing left to remove.
        if (std::find(notes.begin(), notes.end(), *shown) != notes.end()) {
            manager.removeNote(*shown);
        }
    } else if (const auto* page = std::get_if<std::shared_ptr<Page>>(&item)) {
        // A page is removed only from the manager's current notebook, and only while it is still
        // among that notebook's pages.
        const auto current = manager.currentNote();
        if (current &&
            std::find(current->pages().begin(), current->pages().end(), *page) != current->pages().end()) {
            current->removePage(*page);
        }
    }
}

// ---- Touches and layout ----

void NoteCell::placeEditButtons() {
    // setEditing makes at most one of these two buttons, so they never overlap at the sheet's
    // centre.
    for (const auto& button : {settingsButton_, unlockButton_}) {
        if (button) {
            button->setCenter(getPaperFrame().center());
        }
    }
    if (deleteButton_) {
        deleteButton_->setCenter(kDeleteButtonCenter);
    }
}

void NoteCell::touchesEnded(const platform::TouchSet& touches, const platform::Event& event) {
    // Holds the cell alive through the base call, which may end with this cell being released.
    auto keep = shared_from_this();
    // Editing is read before the base call, so changes the base makes do not alter the test below.
    const bool editing = isEditing();
    const auto touch = touches.anyObject();
    // Always on to the grid: it follows this touch and must end its tap or drop its drag.
    QVColumnTableViewCell::touchesEnded(touches, event);
    // A touch outside the sheet while editing ends edit mode for the whole library.
    if (editing && touch && !getPaperFrame().contains(touch->locationInView(this))) {
        NotesManager::sharedNotesManager().setEditNotesMode(false);
    }
}

void NoteCell::layoutSubviews() {
    const Rect b = bounds();
    // Only the sheet is placed by the cell's bounds; the labels, the locked sheet and the buttons
    // follow the sheet.
    placeHolderView_->setCenter(Point{b.size.width / 2, b.size.height / 2});
    const Rect sheet = placeHolderView_->frame();
    const Rect pageFrame = PageImageCell::getActualFrameForPageImageView(*this);
    pageImageView_->setFrame(pageFrame);
    paperImageView_->setFrame(pageFrame);
    passcodeImageView_->setCenter(sheet.center());
    title_->setFrame(Rect(0, sheet.maxY() + 5, b.size.width, kLabelHeight));
    date_->setFrame(Rect(0, title_->frame().maxY(), b.size.width, kLabelHeight));
    const platform::Size mark = touchButton_->bounds().size;
    // Example: a page frame with midX 100 and maxY 200 and a 40 x 30 mark give a frame of (80,
    // 170, 40, 30), bottom-aligned and centred.
    touchButton_->setFrame(
        Rect(pageFrame.midX() - mark.width / 2, pageFrame.maxY() - mark.height, mark.width, mark.height));
    placeEditButtons();
    QVColumnTableViewCell::layoutSubviews();
}

} // namespace scribora
