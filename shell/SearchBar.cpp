/*
 * Search bar above the notes list: a text field with a clear button on its right and two exclusive
 * sort buttons at the right of the bar. Each text edit, clear or sort change starts a search over
 * the registry's current sorted notes, and the result comes back through searchFinished to the
 * searchComplete_ callback. Starting and ending editing turn the registry's searching flag and the
 * clear button on and off, and also report the change through searchingChanged_. layoutSubviews
 * sizes the field to the space left of the sort buttons.
 */
#include "shell/SearchBar.h"

#include "editor/ResizableImage.h"
#include "model/NotesManager.h"
#include "platform/graphics/Font.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/UICustomTextField.h"

namespace scribora {

using namespace platform;

namespace {

constexpr double kFieldX = 10;
constexpr double kFieldY = 10;
constexpr double kFieldHeight = 29;
constexpr double kSortWidth = 110;
constexpr double kSortHeight = 30;
constexpr double kSortY = 10;
constexpr double kRightMargin = 10;

} // namespace

SearchBar::SearchBar(const Rect& frame)
    : View(frame), search_([this](const Notes& notes) { searchFinished(notes); }) {}

SearchBar::~SearchBar() {
    search_.stop();
}

void SearchBar::didCreate() {
    View::didCreate();
    setBackgroundColor(Color::clear());
    auto self = std::static_pointer_cast<SearchBar>(shared_from_this());

    // Frames start empty; layoutSubviews sets the real ones.
    fieldBackground_ = View::create<ImageView>(Rect());
    fieldBackground_->setImage(
        resizableImageWithInsets(imageNamed("search_field_bg.png"), EdgeInsets{0, 30, 0, 16}));
    addSubview(fieldBackground_);

    textField_ = View::create<UICustomTextField>(Rect());
    textField_->setTag(1);
    textField_->setFont(Font::systemFont(15));
    textField_->setPlaceholder("Search");
    textField_->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
    textField_->addTarget(self, &SearchBar::updateLabelUsingContentsOfTextField, ControlEventEditingChanged);
    addSubview(textField_);

    const Image clearImage = imageNamed("search_clear_btn.png");
    // The clear button takes its size from its image and is shown as the text field's right view
    // only while searching.
    clearButton_ = View::create<Button>(ButtonType::Custom, Rect(Point{0, 0}, clearImage.size()));
    clearButton_->setImage(clearImage);
    clearButton_->addTarget(self, &SearchBar::clearButtonTouchSelector, ControlEventTouchUpInside);
    textField_->setRightView(clearButton_);
    setClearButtonShown(false);

    dateCreatedSortButton_ = makeSortButton("Date Created", true);
    dateModifiedSortButton_ = makeSortButton("Date Modified", false);
    // Sorting type 0 is by creation date and 1 by modification date, matching the values
    // touchSortButton writes.
    const bool byCreation = NotesManager::sharedNotesManager().sortingType() == 0;
    dateCreatedSortButton_->setSelected(byCreation);
    dateModifiedSortButton_->setSelected(!byCreation);
    // An explicit layout places the new subviews at once instead of waiting for the next layout
    // pass.
    layoutSubviews();
}

std::shared_ptr<Button> SearchBar::makeSortButton(const char* title, bool left) {
    auto button = View::create<Button>(ButtonType::Custom, Rect(0, kSortY, kSortWidth, kSortHeight));
    const EdgeInsets caps{0, 6, 0, 6};
    const std::string side = left ? "sort_left_btn" : "sort_right_btn";
    button->setBackgroundImage(resizableImageWithInsets(imageNamed(side + ".png"), caps));
    const Image chosen = resizableImageWithInsets(imageNamed(side + "_selected.png"), caps);
    button->setBackgroundImage(chosen, ControlStateSelected);
    // Giving the selected-plus-highlighted state the selected image keeps a pressed selected
    // button from falling back to the plain image.
    button->setBackgroundImage(chosen, ControlStateSelected | ControlStateHighlighted);
    button->setTitle(std::string(title));
    button->setTitleFont(Font::boldSystemFont(12));
    button->setTitleColor(Color::white());
    button->setTitleShadowOffset(Size{0, -1});
    button->addTarget(std::static_pointer_cast<SearchBar>(shared_from_this()), &SearchBar::touchSortButton,
                      ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    // Layout can run before didCreate has built the subviews, so it does nothing until the text
    // field exists.
    if (!textField_) {
        return;
    }
    const double width = bounds().size.width;
    // The sort buttons sit side by side, 10 points from the right edge. For a 768-wide bar, sortX
    // = 768 − 10 − 220 = 538, so the modified-date button starts at 648 and the field is 538 − 20
    // = 518 wide.
    const double sortX = width - kRightMargin - 2 * kSortWidth;
    dateCreatedSortButton_->setFrame(Rect(sortX, kSortY, kSortWidth, kSortHeight));
    dateModifiedSortButton_->setFrame(Rect(sortX + kSortWidth, kSortY, kSortWidth, kSortHeight));
    // The width is clamped at zero so a bar narrower than the buttons gives an empty field instead
    // of a negative width.
    const Rect field(kFieldX, kFieldY, std::max(0.0, sortX - 2 * kFieldX), kFieldHeight);
    fieldBackground_->setFrame(field);
    textField_->setFrame(field);
}

void SearchBar::setClearButtonShown(bool shown) {
    textField_->setRightViewMode(shown ? TextFieldViewMode::Always : TextFieldViewMode::Never);
}

void SearchBar::updateLabelUsingContentsOfTextField() {
    // The titles are read here, on the main thread; the search runs on its
    // own thread over that snapshot.
    search_.search(textField_->text(), NotesManager::sharedNotesManager().getSortedNotes());
}

void SearchBar::searchFinished(const Notes& notes) {
    searchComplete_(notes);
}

void SearchBar::touchSortButton(Button& button) {
    // Tapping the button that is already selected does nothing, so no search is started again.
    if (button.isSelected()) {
        return;
    }
    // The two buttons are told apart by identity.
    const bool created = &button == dateCreatedSortButton_.get();
    dateCreatedSortButton_->setSelected(created);
    dateModifiedSortButton_->setSelected(!created);
    logAnalyticsEvent(created ? "Сортировка по Date Created" : "Сортировка по Date modified");
    NotesManager::sharedNotesManager().setSortingType(created ? 0 : 1);
    updateLabelUsingContentsOfTextField();
}

void SearchBar::clearButtonTouchSelector() {
    // Clearing the text also starts a fresh search, now with empty text.
    textField_->setText("");
    updateLabelUsingContentsOfTextField();
}

void SearchBar::stopSearching() {
    search_.stop();
}

void SearchBar::setSearching(bool searching) {
    NotesManager::sharedNotesManager().setIsSearching(searching);
    setClearButtonShown(searching);
    searchingChanged_(searching);
}

bool SearchBar::textFieldShouldBeginEditing(TextField&) {
    setSearching(true);
    return true;
}

bool SearchBar::textFieldShouldEndEditing(TextField&) {
    setSearching(false);
    return true;
}

bool SearchBar::textFieldShouldReturn(TextField& field) {
    // Return gives up focus and clears the searching state.
    field.resignFirstResponder();
    setSearching(false);
    return true;
}

} // namespace scribora
