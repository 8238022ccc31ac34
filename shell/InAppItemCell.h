#pragma once
// A row of the store's pack list: the pack's title and description and a
// button that shows its state ("DOWNLOADING", "INSTALLED", or the offer to
// download) and asks for the download while the pack is not installed. The
// row follows its pack's "InAppObjectStatusChanged"; a selected row shows a
// light overlay.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
struct Notification;
} // namespace platform

namespace scribora {

class InAppObject;

class InAppItemCell : public platform::TableViewCell {
public:
    InAppItemCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~InAppItemCell() override;

    // Shows the pack; the pack posts its state once more so the button takes its look.
    void setData(const std::shared_ptr<InAppObject>& data);
    const std::shared_ptr<InAppObject>& data() const { return data_; }
    // What the state button asks for: the download of the row's pack.
    void setRowAction(platform::TargetAction<const std::shared_ptr<InAppObject>&> action) {
        rowAction_ = std::move(action);
    }

    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::TextView>& descriptionTextView() const { return descriptionTextView_; }
    const std::shared_ptr<platform::Button>& stateButton() const { return stateButton_; }
    const std::shared_ptr<platform::ImageView>& selectedImageView() const { return selectedImageView_; }

    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

    // The least height that shows the button.
    static constexpr double kMinimumHeight = 123;

protected:
    void didCreate() override;

private:
    void statusChanged(const platform::Notification& notification);
    void stateButtonTouchSelector();

    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::TextView> descriptionTextView_;
    std::shared_ptr<platform::Button> stateButton_;
    std::shared_ptr<platform::ImageView> separatorImageView_;
    std::shared_ptr<platform::ImageView> selectedImageView_;
    std::shared_ptr<InAppObject> data_;
    platform::TargetAction<const std::shared_ptr<InAppObject>&> rowAction_;
};

} // namespace scribora
