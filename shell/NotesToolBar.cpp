/*
 * Builds the library's top bar and routes its taps. didCreate makes the title, three text buttons
 * and an image button for a new notebook, then lays them out once; layoutSubviews places them from
 * the bar's current width. Each tap handler turns off the notes manager's edit mode before it
 * calls the handler set through the header's setters.
 */
#include "shell/NotesToolBar.h"

#include "editor/BarStyle.h"
#include "model/NotesManager.h"
#include "platform/graphics/Font.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "promotion/badge/ZorletMore.h"

namespace scribora {

using namespace platform;

namespace {

constexpr double kSideMargin = 8;
constexpr double kButtonY = 7;
constexpr double kButtonHeight = 30;
constexpr double kStoreWidth = 64;
constexpr double kSettingsWidth = 76;
constexpr double kMoreWidth = 64;
constexpr double kGap = 8;

// Shared by every button handler, so the library never stays in edit mode behind a store, settings
// or new-notebook screen.
void endLibraryEditMode() {
    NotesManager::sharedNotesManager().setEditNotesMode(false);
}

} // namespace

NotesToolBar::NotesToolBar(const Rect& frame) : View(frame) {}

// The buttons are built here rather than in the constructor because addTarget needs
// shared_from_this, which only works once the bar is owned by a shared pointer.
void NotesToolBar::didCreate() {
    View::didCreate();
    setAutoresizingMask(AutoresizingFlexibleWidth);
    background_ = bar_style::addBackground(*this, bounds());

    titleLabel_ = View::create<Label>(Rect(0, 0, 300, 44));
    bar_style::styleTitle(*titleLabel_, Font::boldSystemFont(20));
    titleLabel_->setText("Scribora");
    addSubview(titleLabel_);

    storeButton_ = makeTextButton("Store", &NotesToolBar::storeTouchSelector);
    settingsButton_ = makeTextButton("Settings", &NotesToolBar::settingsTouchSelector);
    moreButton_ = makeTextButton("More", &NotesToolBar::moreTouchSelector);
    createNoteButton_ = View::create<Button>(ButtonType::Custom, Rect(0, kButtonY, 44, kButtonHeight));
    createNoteButton_->setImage(imageNamed("add_btn.png"));
    createNoteButton_->setImage(imageNamed("add_btn_over.png"), ControlStateHighlighted);
    createNoteButton_->addTarget(std::static_pointer_cast<NotesToolBar>(shared_from_this()),
                                 &NotesToolBar::addNoteSelector, ControlEventTouchUpInside);
    addSubview(createNoteButton_);
    // The buttons were created with placeholder frames, so this first layout gives them their real
    // places.
    layoutSubviews();
    // The badge client puts its news badge on More.
    ZorletMore::getInstance()->addButtonToZorlet(moreButton_);
}

// The 64-point width is only a start; layoutSubviews sets each button's final frame.
std::shared_ptr<Button> NotesToolBar::makeTextButton(const char* title, void (NotesToolBar::*action)()) {
    auto button = View::create<Button>(ButtonType::Custom, Rect(0, kButtonY, 64, kButtonHeight));
    bar_style::styleButton(*button, 12);
    button->setTitle(std::string(title));
    button->addTarget(std::static_pointer_cast<NotesToolBar>(shared_from_this()), action,
                      ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void NotesToolBar::layoutSubviews() {
    View::layoutSubviews();
    const double width = bounds().size.width;
    // Layout can run before didCreate has built the buttons; with none yet, only the base layout
    // runs.
    if (!storeButton_) {
        return;
    }
    // With a width of 1024: Store at x 8, the add button at 8 + 64 + 8 = 80, More at 1024 − 8 − 64
    // = 952, Settings at 952 − 8 − 76 = 868, and the 300-wide title at (1024 − 300) / 2 = 362.
    storeButton_->setFrame(Rect(kSideMargin, kButtonY, kStoreWidth, kButtonHeight));
    createNoteButton_->setFrame(Rect(kSideMargin + kStoreWidth + kGap, kButtonY, 44, kButtonHeight));
    moreButton_->setFrame(Rect(width - kSideMargin - kMoreWidth, kButtonY, kMoreWidth, kButtonHeight));
    settingsButton_->setFrame(Rect(width - kSideMargin - kMoreWidth - kGap - kSettingsWidth, kButtonY,
                                   kSettingsWidth, kButtonHeight));
    titleLabel_->setFrame(Rect((width - 300) / 2, 0, 300, 44));
}

Rect NotesToolBar::getActualFrameOfSettingsButton() const {
    // Adds the bar's own origin to move the button into the superview's coordinates; the height is
    // the bar's 44, not the button's 30.
    const Rect button = settingsButton_->frame();
    return Rect(frame().origin.x + button.origin.x, frame().origin.y + button.origin.y, button.size.width,
                44);
}

void NotesToolBar::storeTouchSelector() {
    // Logs an analytics event before leaving the library.
    logAnalyticsEvent("Перешли на страницу Store");
    endLibraryEditMode();
    storeHandler_();
}

void NotesToolBar::addNoteSelector() {
    endLibraryEditMode();
    addHandler_();
}

void NotesToolBar::settingsTouchSelector() {
    logAnalyticsEvent("Выбрали Settings");
    endLibraryEditMode();
    settingsHandler_();
}

void NotesToolBar::moreTouchSelector() {
    // Tells the ZorletMore singleton its page was viewed before the handler runs.
    ZorletMore::getInstance()->viewPageMore();
    endLibraryEditMode();
    moreHandler_();
}

} // namespace scribora
