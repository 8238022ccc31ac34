#pragma once
// The cell of the library and of the page grid: a paper sheet (one or three
// sheets, or their locked forms for a notebook with a passcode), the paper
// thumbnail with the page thumbnail on top, and for a notebook its title and
// creation date. In edit mode it carries a delete button and, for a
// notebook, a settings or unlock button; a deletion is confirmed through
// "ShowQuestionPopup" first.
//
// Thumbnails are read on the default-priority queue and shown only if the
// cell still shows the same notebook when the read ends.

#include "platform/graphics/Image.h"
#include "shell/PageImageCell.h"
#include "shell/QVColumnTableViewCell.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <variant>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class Note;
class Page;

class NoteCell : public QVColumnTableViewCell, public PageImageCell {
public:
    // A notebook (library), a page (page grid) or nothing.
    using UserData = std::variant<std::monostate, std::shared_ptr<Note>, std::shared_ptr<Page>>;

    // Made with View::create<NoteCell>(1, "CellID").
    NoteCell(int style, std::optional<std::string> reuseIdentifier);

    const UserData& userData() const { return userData_; }
    void setUserData(UserData userData);
    std::shared_ptr<Note> note() const;
    std::shared_ptr<Page> page() const;

    int cellType() const { return cellType_; }
    // 0 in both grids; any other type has no settings or delete button, and 1
    // is titled "Tutorial".
    void setCellType(int cellType);

    void setPageImage(const std::optional<platform::Image>& image);
    // An image of what the page thumbnail view shows now.
    platform::Image getPageImage() const;
    void setPaperImage(const std::optional<platform::Image>& image);
    platform::Image getPaperImage() const;

    platform::Rect getPaperFrame() const override;
    const platform::View& cellView() const override { return *this; }
    // Chooses the sheet images by the notebook's page count.
    void updatePageCounts();

    void setEditing(bool editing, bool animated) override;
    bool takeFadeInOnFirstShow() override;

    // Button actions, and the deletion question's OK. The delete button posts
    // "ShowQuestionPopup" with {"Frame": the anchor's string form, "Target":
    // this cell as std::shared_ptr<NoteCell>, "Selector": "okSelector"}; OK
    // removes the item shown when the question was asked.
    void settingsButtonTouchSelector();
    void unlockButtonTouchSelector();
    void deleteButtonTouchSelector();
    void okSelector();

    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void layoutSubviews() override;

    const std::shared_ptr<platform::ImageView>& placeHolderView() const { return placeHolderView_; }
    const std::shared_ptr<platform::ImageView>& paperImageView() const { return paperImageView_; }
    const std::shared_ptr<platform::ImageView>& pageImageView() const { return pageImageView_; }
    const std::shared_ptr<platform::ImageView>& passcodeImageView() const { return passcodeImageView_; }
    const std::shared_ptr<platform::ImageView>& touchButton() const { return touchButton_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<platform::Label>& dateLabel() const { return date_; }
    const std::shared_ptr<platform::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<platform::Button>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<platform::Button>& unlockButton() const { return unlockButton_; }

protected:
    void didCreate() override;

private:
    void initUI();
    void setSheetImages(const char* sheet, const char* locked);
    void setLocked(bool locked);
    void loadThumbnails(const std::shared_ptr<Note>& note);
    std::shared_ptr<platform::Button> makeButton(const char* normal, const char* highlighted,
                                                 void (NoteCell::*action)());
    void removeEditButtons();
    void placeEditButtons();

    std::shared_ptr<platform::ImageView> placeHolderView_;
    std::shared_ptr<platform::ImageView> paperImageView_;
    std::shared_ptr<platform::ImageView> pageImageView_;
    std::shared_ptr<platform::ImageView> passcodeImageView_;
    std::shared_ptr<platform::ImageView> touchButton_;
    std::shared_ptr<platform::Label> title_;
    std::shared_ptr<platform::Label> date_;
    std::shared_ptr<platform::Button> settingsButton_;
    std::shared_ptr<platform::Button> deleteButton_;
    std::shared_ptr<platform::Button> unlockButton_;
    int cellType_ = 0;
    UserData userData_;
    // Counts the notebooks shown; a background read for one no longer shown
    // is skipped before it decodes anything.
    std::shared_ptr<std::atomic<std::uint64_t>> shownGeneration_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    // The item the deletion question was asked about, held until OK or the
    // next question, so a reload or reuse meanwhile cannot change what OK removes.
    UserData questionItem_;
};

} // namespace scribora
