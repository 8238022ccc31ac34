#pragma once
// The look the notebook and passcode panels share: their dark background and
// buttons whose backgrounds stretch between 6-point caps.
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class View;
} // namespace platform

namespace scribora::panel_style {

// Backgrounds per state (an empty name leaves that state alone), caps left
// and right 6, white bold title with a shadow one point up.
void styleButton(platform::Button& button, const std::string& normal, const std::string& highlighted,
                 const std::string& disabled = std::string());

// The panel's background, filling its bounds and stretching with it.
std::shared_ptr<platform::ImageView> addBackground(platform::View& panel);

} // namespace scribora::panel_style
