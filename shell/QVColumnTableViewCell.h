#pragma once
// The base of the column grid's cells: a clear content view for the cell's
// own subviews, optional background and selected-background views, an
// optional accessory at the right edge, and the selected, highlighted and
// editing flags that the grid sets. A cell with a reuse identifier goes to
// its grid's reuse queue when it leaves the screen.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace scribora {

class QVColumnTableViewCell : public platform::View {
public:
    // Frame (0, 0, 320, 44); made with View::create<T>(style, identifier).
    QVColumnTableViewCell(int style, std::optional<std::string> reuseIdentifier);

    int style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<platform::View>& contentView() const { return contentView_; }

    const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<platform::View>& view);
    const std::shared_ptr<platform::View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<platform::View>& view);
    const std::shared_ptr<platform::View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<platform::View>& view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    // Called when the cell leaves a reuse queue.
    virtual void prepareForReuse() {}
    // Asked when the grid first places the cell: YES once for a cell whose
    // item was created since the application started, so it fades in.
    virtual bool takeFadeInOnFirstShow() { return false; }

    void layoutSubviews() override;

protected:
    // Sets up the content view; a subclass adds its own views after it.
    void didCreate() override;

private:
    void updateSelectedBackground(bool animated);
    bool replaceFillingView(std::shared_ptr<platform::View>& slot,
                            const std::shared_ptr<platform::View>& view);

    int style_;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::View> backgroundView_;
    std::shared_ptr<platform::View> selectedBackgroundView_;
    std::shared_ptr<platform::View> accessoryView_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

} // namespace scribora
