/*
 * Gives the notebook and passcode panels their shared look. styleButton sets a button's
 * stretchable background for each control state, plus its title colours, shadow and font.
 * addBackground adds a stretchable panel image as a subview, so views added after it lie above it.
 */
#include "shell/PanelStyle.h"

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace scribora::panel_style {

using namespace platform;

void styleButton(Button& button, const std::string& normal, const std::string& highlighted,
                 const std::string& disabled) {
    const EdgeInsets caps{0, 6, 0, 6};
    // The three states are walked in order. An empty name is skipped, so that state keeps whatever
    // background the button already had.
    const std::pair<const std::string*, unsigned> states[] = {{&normal, ControlStateNormal},
                                                              {&highlighted, ControlStateHighlighted},
                                                              {&disabled, ControlStateDisabled}};
    for (const auto& [name, state] : states) {
        if (!name->empty()) {
            // The 6-point caps on the left and right keep the image's ends unscaled, while only
            // the middle stretches to the button's width.
            button.setBackgroundImage(imageNamed(*name).resizableImageWithCapInsets(caps), state);
        }
    }
    button.setTitleColor(Color::white());
    button.setTitleColor(Color::fromWhite(1, 0.5), ControlStateDisabled);
    button.setTitleShadowColor(Color::fromWhite(0, 0.5));
    button.setTitleShadowOffset(Size{0, -1});
    button.setTitleFont(Font("Helvetica-Bold", 14));
}

std::shared_ptr<ImageView> addBackground(View& panel) {
    auto background = View::create<ImageView>(panel.bounds());
    background->setImage(
        imageNamed("modal_panel_bg.png").resizableImageWithCapInsets(EdgeInsets{56, 24, 24, 24}));
    background->setAutoresizingMask(AutoresizingFlexibleSize);
    // Touches pass through the background to the panel itself.
    background->setUserInteractionEnabled(false);
    panel.addSubview(background);
    return background;
}

} // namespace scribora::panel_style
