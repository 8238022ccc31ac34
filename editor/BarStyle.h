#pragma once
// The walnut bars' look, shared by every tool bar and the panels' bar
// buttons: the stretched bar, its white shadowed title, and buttons whose
// backgrounds stretch between 6-point caps. It is the application's own art,
// so not the platform's; it lives in the editor, the lowest layer all its
// users reach (the editor's panels, the shell's bars and the More screen's,
// which may not include the shell).

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform

namespace scribora::bar_style {

// The bar, stretched between its 2-point caps.
platform::Image backgroundImage();
// The bar's background at the back of `bar`, in `frame`, widening with it.
std::shared_ptr<platform::ImageView> addBackground(platform::View& bar, const platform::Rect& frame);

// White title, centred on a clear background, its shadow one point up.
void styleTitle(platform::Label& title, const platform::Font& font);

// "normal_btn.png", "over_btn.png" when held; white bold title of that
// size with a shadow one point up.
void styleButton(platform::Button& button, double fontSize);

} // namespace scribora::bar_style
