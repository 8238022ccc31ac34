#pragma once
// A push button: title, image and background image per control state
// (normal, highlighted, selected, disabled; a state without its own value
// uses the normal one), title font, colours and shadow. It highlights while
// a finger is on it and sends touch-up-inside when the finger lifts there.
// The rounded-rect type draws the platform's white rounded button itself.

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Control.h"

#include <map>
#include <optional>
#include <string>

namespace platform {

enum class ButtonType { Custom, RoundedRect };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = Rect());
    static std::shared_ptr<Button> buttonWithType(ButtonType type) { return View::create<Button>(type); }

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setTitleShadowColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImage(const Image& image, unsigned state = ControlStateNormal);
    Image imageForState(unsigned state) const;
    void setBackgroundImage(const Image& image, unsigned state = ControlStateNormal);
    Image backgroundImageForState(unsigned state) const;

    // What the current state shows.
    std::string currentTitle() const { return titleForState(state()).value_or(""); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    const Font& titleFont() const { return titleFont_; }
    void setTitleFont(const Font& font);
    Size titleShadowOffset() const { return titleShadowOffset_; }
    void setTitleShadowOffset(Size offset);
    const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsWhenHighlighted_ = adjusts; }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts) { adjustsWhenDisabled_ = adjusts; }

    // Where the title and the image go in the bounds (image left of title,
    // both centred together).
    Rect titleRectForContentRect(const Rect& contentRect) const;
    Rect imageRectForContentRect(const Rect& contentRect) const;
    Rect contentRectForBounds(const Rect& bounds) const;

    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    template <typename T> static std::optional<T> lookUp(const std::map<unsigned, T>& values, unsigned state);
    Size titleSize() const;
    void drawRoundedRectBackground(GraphicsContext& context) const;

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Color> shadowColors_;
    std::map<unsigned, Image> images_;
    std::map<unsigned, Image> backgrounds_;
    Font titleFont_;
    Size titleShadowOffset_{0, 0};
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
};

} // namespace platform
