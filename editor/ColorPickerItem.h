#pragma once
// One swatch of the text colour picker: the colour in a rounded inner view,
// ringed in white while selected; a lift on it calls the owner's handler.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <optional>

namespace scribora {

class ColorPickerItem : public platform::View {
public:
    explicit ColorPickerItem(const platform::Rect& frame);

    const std::optional<platform::Color>& color() const { return color_; }
    // None clears the held colour and leaves the swatch as it was.
    void setColor(std::optional<platform::Color> color);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void setSelectItemSelector(platform::TargetAction<ColorPickerItem&> handler) {
        selectItemSelector_ = std::move(handler);
    }

    void touchesBegan(const platform::TouchSet&, const platform::Event&) override {}
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::View> colorView_;
    std::optional<platform::Color> color_;
    bool selected_ = false;
    platform::TargetAction<ColorPickerItem&> selectItemSelector_;
};

} // namespace scribora
