#pragma once
// What the text-box pickers ask of the box being edited (the tool state's
// editing text box): its configuration, a new font or text colour, and its
// bar to refresh.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>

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

    // The tool state's editing text box, when it still lives.
    static std::shared_ptr<TextBoxEditing> current();
};

} // namespace scribora
