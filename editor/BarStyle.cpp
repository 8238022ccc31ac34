/*
 * Helpers that give bars and their buttons the shared walnut look. Each works on a view the caller
 * already holds and only sets its properties, except addBackground, which also adds one subview.
 */
#include "editor/BarStyle.h"

#include "editor/ResizableImage.h"
#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace scribora::bar_style {

using namespace platform;

Image backgroundImage() {
    // Insets of 2 points left and right keep those edge columns unstretched, while the middle
    // fills any width.
    return resizableImageWithInsets(imageNamed("bar_bg.png"), EdgeInsets{0, 2, 0, 2});
}

std::shared_ptr<ImageView> addBackground(View& bar, const Rect& frame) {
    auto background = View::create<ImageView>(frame);
    background->setImage(backgroundImage());
    // Only the width follows the bar; the height stays that of frame.
    background->setAutoresizingMask(AutoresizingFlexibleWidth);
    bar.addSubview(background);
    return background;
}

void styleTitle(Label& title, const Font& font) {
    title.setFont(font);
    title.setTextColor(Color::white());
    title.setBackgroundColor(Color::clear());
    title.setTextAlignment(TextAlignment::Center);
    title.setShadowColor(Color{0, 0, 0, 0.6});
    title.setShadowOffset(Size{0, -1});
}

void styleButton(Button& button, double fontSize) {
    const EdgeInsets caps{0, 6, 0, 6};
    // The plain-state image, replaced by the highlighted one below while the button is held.
    button.setBackgroundImage(resizableImageWithInsets(imageNamed("normal_btn.png"), caps));
    button.setBackgroundImage(resizableImageWithInsets(imageNamed("over_btn.png"), caps),
                              ControlStateHighlighted);
    button.setTitleFont(Font::boldSystemFont(fontSize));
    button.setTitleColor(Color::white());
    button.setTitleShadowColor(Color{0, 0, 0, 0.5});
    button.setTitleShadowOffset(Size{0, -1});
}

} // namespace scribora::bar_style
