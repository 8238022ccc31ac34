#pragma once
// The text colour picker shown in the popover hub: a grid of 5 columns by 4
// rows of swatches, column by column, offering the first 20 text colours.
// The swatch of the editing box's colour is selected when the grid is built
// (colours compare within a small tolerance, as a stored colour comes back
// through floating point); a choice goes to the editing box at once and
// refreshes its bar; the picker stays open.

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace scribora {

class ColorPickerItem;

class ColorPickerVC : public platform::View {
public:
    static constexpr int kColumns = 5;
    static constexpr int kRows = 4;
    static constexpr double kSwatch = 52;
    static constexpr double kPitch = 62;
    static constexpr double kInset = 10;
    static constexpr platform::Size kGridSize{310, 248};
    // Per channel, about one step of an 8-bit channel.
    static constexpr double kColorTolerance = 1.0 / 255 + 1e-6;

    explicit ColorPickerVC(const platform::Rect& frame = platform::Rect({0, 0}, kGridSize));

    // The index of the colour in the whole text colours table, or kNotFound.
    static int indexOfColor(const platform::Color& color);

    void selectItemSelector(ColorPickerItem& item);
    const std::vector<std::shared_ptr<ColorPickerItem>>& items() const { return items_; }
    std::shared_ptr<ColorPickerItem> selectedItem() const { return selectedItem_.lock(); }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

protected:
    void didCreate() override;

private:
    void initUI();

    std::vector<std::shared_ptr<ColorPickerItem>> items_;
    std::weak_ptr<ColorPickerItem> selectedItem_;
    platform::Image pattern_;
};

} // namespace scribora
