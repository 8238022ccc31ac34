#pragma once
// A table row with the tablet kit's cell: a content view holding an image,
// a text label and a detail label laid out by style (default, value on the
// right, value beside a short title, subtitle), an accessory at the right
// (check mark, disclosure chevron, or a view of one's own), a selection
// look (blue, grey or none) that fades out when deselected with animation,
// and a disabled look (greyed labels, no highlight, not selectable). Cells
// are reused by identifier: prepareForReuse runs when one is dequeued.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// Where a cell stands in its section, for the grouped style's rounded ends.
enum class TableViewCellPosition { Plain, Single, Top, Middle, Bottom };

class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style, std::string reuseIdentifier) {
        return View::create<TableViewCell>(style, std::move(reuseIdentifier));
    }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // None for the default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A view of one's own shown instead of the accessory type's mark.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<View>& view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }

    // A disabled cell is drawn greyed, shows no highlight and is not selected.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    // Shown under the content while selected or highlighted; by default the
    // selection style's colour.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    // Called by the table before a dequeued cell is handed out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    // Set by the table.
    void setPosition(TableViewCellPosition position, TableViewCellSeparatorStyle separator);
    TableViewCellPosition position() const { return position_; }

    static constexpr double kDefaultHeight = 44;

protected:
    void didCreate() override;

private:
    void updateSelectionLook(bool animated);
    bool showsSelection() const;

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> accessoryMark_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> defaultSelectedBackground_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    TableViewCellPosition position_ = TableViewCellPosition::Plain;
    TableViewCellSeparatorStyle separator_ = TableViewCellSeparatorStyle::SingleLine;
    bool selected_ = false;
    bool highlighted_ = false;
    bool enabled_ = true;
};

} // namespace platform
