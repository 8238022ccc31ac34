#pragma once
// The bar above the library's first row: the title search field and the two
// sort orders. Every edit starts a new search (the running one is cancelled
// and its answer dropped); the result goes to the library's handler, which
// shows exactly those notebooks.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/TitleSearch.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
} // namespace platform

namespace scribora {

class UICustomTextField;

class SearchBar : public platform::View, public platform::TextFieldDelegate {
public:
    using Notes = TitleSearch::Notes;

    explicit SearchBar(const platform::Rect& frame = platform::Rect(0, 0, 768, kHeight));
    ~SearchBar() override;

    void setSearchComplete(platform::TargetAction<const Notes&> handler) {
        searchComplete_ = std::move(handler);
    }
    // Told when editing of the field begins (true) and ends (false), so the
    // grid can stop scrolling the field away while it is edited.
    void setSearchingChanged(platform::TargetAction<bool> handler) { searchingChanged_ = std::move(handler); }

    // Starts a search for the field's current text; empty text answers all
    // notebooks at once.
    void updateLabelUsingContentsOfTextField();
    // Hands a result to the library's handler.
    void searchFinished(const Notes& notes);
    void touchSortButton(platform::Button& button);
    void clearButtonTouchSelector();
    void stopSearching();
    bool isSearchRunning() const { return search_.isRunning(); }

    bool textFieldShouldBeginEditing(platform::TextField& field) override;
    bool textFieldShouldEndEditing(platform::TextField& field) override;
    bool textFieldShouldReturn(platform::TextField& field) override;

    const std::shared_ptr<UICustomTextField>& textField() const { return textField_; }
    const std::shared_ptr<platform::Button>& clearButton() const { return clearButton_; }
    const std::shared_ptr<platform::Button>& dateCreatedSortButton() const { return dateCreatedSortButton_; }
    const std::shared_ptr<platform::Button>& dateModifiedSortButton() const {
        return dateModifiedSortButton_;
    }

    void layoutSubviews() override;

    static constexpr double kHeight = 50;

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::Button> makeSortButton(const char* title, bool left);
    void setClearButtonShown(bool shown);
    void setSearching(bool searching);

    std::shared_ptr<UICustomTextField> textField_;
    std::shared_ptr<platform::ImageView> fieldBackground_;
    std::shared_ptr<platform::Button> clearButton_;
    std::shared_ptr<platform::Button> dateCreatedSortButton_;
    std::shared_ptr<platform::Button> dateModifiedSortButton_;
    platform::TargetAction<const Notes&> searchComplete_;
    platform::TargetAction<bool> searchingChanged_;
    TitleSearch search_;
};

} // namespace scribora
