/*
 * Builds the text colour grid from ToolsManager's colour table, marks the swatch matching the
 * editing box's colour, and applies taps to that box. initUI creates the swatches and points each
 * handler at selectItemSelector. selectedItem_ is held weakly because items_ already owns the
 * swatches. drawRect tiles the pattern image behind the grid.
 */
#include "editor/ColorPickerVC.h"

#include "editor/ColorPickerItem.h"
#include "editor/TextBoxEditing.h"
#include "editor/TextBoxInstrumentsPanel.h"
#include "editor/ToolsManager.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/NotFound.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ImageView.h"

#include <cmath>

namespace scribora {

using platform::Rect;

ColorPickerVC::ColorPickerVC(const Rect& frame) : View(frame) {}

int ColorPickerVC::indexOfColor(const platform::Color& color) {
    const auto& colors = ToolsManager::sharedToolsManager().getColors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const auto& c = colors[i];
        // All four channels must fall within the tolerance, and the first matching entry wins.
        if (std::abs(c.red - color.red) <= kColorTolerance &&
            std::abs(c.green - color.green) <= kColorTolerance &&
            std::abs(c.blue - color.blue) <= kColorTolerance &&
            std::abs(c.alpha - color.alpha) <= kColorTolerance) {
            return int(i);
        }
    }
    return platform::kNotFound;
}

void ColorPickerVC::didCreate() {
    pattern_ = platform::imageNamed("pattern.png");
    initUI();
}

void ColorPickerVC::initUI() {
    const auto& colors = ToolsManager::sharedToolsManager().getColors();
    int selected = platform::kNotFound;
    if (auto box = TextBoxEditing::current()) {
        if (auto configuration = box->textBoxConfiguration()) {
            // A box with no text colour is matched as black.
            selected = indexOfColor(configuration->textColor().value_or(platform::Color::black()));
        }
    }
    auto self = std::static_pointer_cast<ColorPickerVC>(shared_from_this());
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // Entries go column by column: entry = 4 × column + row, so column 1, row 2 is entry
            // 6, framed at (72, 134). Cells past the end of the table get no colour.
            const int entry = kRows * c + r;
            auto item = View::create<ColorPickerItem>(
                Rect(kInset + kPitch * c, kInset + kPitch * r, kSwatch, kSwatch));
            if (entry < int(colors.size())) {
                item->setColor(colors[std::size_t(entry)]);
            }
            item->setSelectItemSelector({self, &ColorPickerVC::selectItemSelector});
            if (entry == selected) {
                item->setSelected(true);
                selectedItem_ = item;
            }
            addSubview(item);
            items_.push_back(item);
        }
    }
}

void ColorPickerVC::selectItemSelector(ColorPickerItem& item) {
    // The previous swatch is unselected first, so only one ring shows.
    if (auto previous = selectedItem_.lock()) {
        previous->setSelected(false);
    }
    item.setSelected(true);
    selectedItem_ = std::static_pointer_cast<ColorPickerItem>(item.shared_from_this());
    auto box = TextBoxEditing::current();
    // With no editing box, or a swatch with no colour, only the selection ring moves.
    if (!box || !item.color()) {
        return;
    }
    box->setTextColor(*item.color());
    if (auto bar = box->getInstrumentPanel()) {
        bar->updateButtons();
    }
}

void ColorPickerVC::drawRect(platform::GraphicsContext& context, const Rect&) {
    // The linen pattern repeated from the top-left corner.
    const platform::Size tile = pattern_.size();
    // A zero-size tile would never advance the loops below, so it is skipped, as is a missing
    // image.
    if (pattern_.isNull() || tile.width <= 0 || tile.height <= 0) {
        return;
    }
    for (double y = 0; y < bounds().height(); y += tile.height) {
        for (double x = 0; x < bounds().width(); x += tile.width) {
            context.drawImage(pattern_, Rect(x, y, tile.width, tile.height));
        }
    }
}

} // namespace scribora
