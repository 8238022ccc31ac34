#pragma once
// What the text-box pickers and the notebook view ask of the box being
// edited (the tool state's editing text box): its configuration, a new font
// or text colour, its bar to refresh, and where its cursor line is.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>

namespace platform {
class View;
}

namespace scribora {

class TextBoxConfiguration;
class TextBoxInstrumentsPanel;

class TextBoxEditing {
public:
    virtual ~TextBoxEditing() = default;
    virtual std::shared_ptr<TextBoxConfiguration> textBoxConfiguration() const = 0;
    virtual void setFont(const platform::Font& font) = 0;
    virtual void setTextColor(const platform::Color& color) = 0;
    // The bar made by the last start of an edit; none before.
    virtual std::shared_ptr<TextBoxInstrumentsPanel> getInstrumentPanel() const = 0;
    // Height of the text before the cursor, from the text's top; 0 for a box
    // that keeps no cursor.
    virtual double cursorHeightPosition() const { return 0; }

    // The tool state's editing text box, when it still lives.
    static std::shared_ptr<TextBoxEditing> current();
    // The cursor height of a view that is a text box; 0 for any other view.
    static double cursorHeightOf(const platform::View& view);
};

} // namespace scribora
