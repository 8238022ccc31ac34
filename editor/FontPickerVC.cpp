/*
 * Lists ToolsManager's font titles in a table, each row drawn in its own face; this view is both
 * the table's data source and its delegate. setSelectedFontTitle records the ticked title and its
 * row, then reloads the table, so it must come after didCreate has made the table. viewDidAppear
 * scrolls to that row. A selection moves the tick and gives the editing box the new face at its
 * current size.
 */
#include "editor/FontPickerVC.h"

#include "editor/TextBoxEditing.h"
#include "editor/TextBoxInstrumentsPanel.h"
#include "editor/ToolsManager.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/NotFound.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace scribora {

using platform::IndexPath;

namespace {
const char* const kCellIdentifier = "Cell";
}

FontPickerVC::FontPickerVC(const platform::Rect& frame)
    : View(frame), selectedFontIndex_(platform::kNotFound) {}

void FontPickerVC::didCreate() {
    tableView_ = platform::TableView::create(bounds());
    tableView_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    auto self = std::static_pointer_cast<FontPickerVC>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    addSubview(tableView_);
}

void FontPickerVC::setSelectedFontTitle(const std::string& title) {
    selectedFontTitle_ = title;
    const auto& fonts = ToolsManager::sharedToolsManager().getFontsTitles();
    const auto found = std::find(fonts.begin(), fonts.end(), title);
    // A title missing from the list leaves no row ticked, and viewDidAppear then does not scroll.
    selectedFontIndex_ = found == fonts.end() ? platform::kNotFound : int(found - fonts.begin());
    tableView_->reloadData();
}

void FontPickerVC::viewDidAppear() {
    if (selectedFontIndex_ != platform::kNotFound) {
        tableView_->scrollToRowAtIndexPath(IndexPath::forRow(selectedFontIndex_, 0),
                                           platform::TableViewScrollPosition::Bottom, false);
    }
}

int FontPickerVC::numberOfRowsInSection(platform::TableView&, int) {
    return int(ToolsManager::sharedToolsManager().getFontsTitles().size());
}

std::shared_ptr<platform::TableViewCell> FontPickerVC::cellForRowAtIndexPath(platform::TableView& table,
                                                                             const IndexPath& path) {
    // Cells are reused, so every field that varies by row, the checkmark included, is set on each
    // call.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::TableViewCell::create(platform::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::Gray);
    }
    // at() throws for a row past the end of the font list.
    const auto& name = ToolsManager::sharedToolsManager().getFontsTitles().at(std::size_t(path.row));
    cell->textLabel()->setText(name);
    cell->textLabel()->setFont(platform::Font(name, kRowFontSize));
    // The tick follows the title, not the stored index.
    cell->setAccessoryType(name == selectedFontTitle_ ? platform::TableViewCellAccessoryType::Checkmark
                                                      : platform::TableViewCellAccessoryType::None);
    return cell;
}

void FontPickerVC::didSelectRowAtIndexPath(platform::TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (selectedFontIndex_ != platform::kNotFound) {
        // Only cells the table hands back are changed here; other rows get their tick from
        // cellForRowAtIndexPath when they are next shown.
        if (auto old = table.cellForRowAtIndexPath(IndexPath::forRow(selectedFontIndex_, 0))) {
            old->setAccessoryType(platform::TableViewCellAccessoryType::None);
        }
    }
    if (auto chosen = table.cellForRowAtIndexPath(path)) {
        chosen->setAccessoryType(platform::TableViewCellAccessoryType::Checkmark);
    }
    selectedFontIndex_ = path.row;
    selectedFontTitle_ = ToolsManager::sharedToolsManager().getFontsTitles().at(std::size_t(path.row));

    auto box = TextBoxEditing::current();
    if (!box) {
        return;
    }
    // The font keeps the box's point size, or 20 when the box has none: a box at 32 points gets
    // the new face at 32.
    double size = 20;
    if (auto configuration = box->textBoxConfiguration(); configuration && configuration->fontValue()) {
        size = configuration->fontValue()->pointSize();
    }
    box->setFont(platform::Font(selectedFontTitle_, size));
    if (auto bar = box->getInstrumentPanel()) {
        bar->updateButtons();
    }
}

} // namespace scribora
