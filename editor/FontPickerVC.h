#pragma once
// The font picker shown in the popover hub: a list of the 21 fonts, each
// drawn in its own face, the current one ticked and scrolled to the bottom
// of the list when shown. A choice gives the editing box that font at the
// size it has, refreshes its bar and keeps the picker open.

#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace scribora {

class FontPickerVC : public platform::View,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate {
public:
    static constexpr double kRowFontSize = 16;

    explicit FontPickerVC(const platform::Rect& frame);

    // Before the picker is shown: the name to tick.
    void setSelectedFontTitle(const std::string& title);
    const std::string& selectedFontTitle() const { return selectedFontTitle_; }
    // The ticked row, or kNotFound.
    int selectedFontIndex() const { return selectedFontIndex_; }
    // Once on screen: the ticked row at the bottom of the visible rows.
    void viewDidAppear();

    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

    int numberOfRowsInSection(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& path) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& path) override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::TableView> tableView_;
    std::string selectedFontTitle_;
    int selectedFontIndex_;
};

} // namespace scribora
