#pragma once
// The settings of one text box: its text, horizontal and vertical alignment,
// font and colour. A page element of type 0 holds one (shared, not copied);
// the tool state keeps the last one used, and a new box starts from a copy.

#include "platform/foundation/ArchiveValue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class KeyedUnarchiver;
}

namespace scribora {

class TextBoxConfiguration : public platform::Archivable {
public:
    // No text, font or colour; both alignments 0.
    TextBoxConfiguration() = default;

    // A deep copy: nothing is shared with the source.
    std::shared_ptr<TextBoxConfiguration> copy() const;

    const std::optional<std::string>& textValue() const { return textValue_; }
    void setTextValue(std::optional<std::string> text) { textValue_ = std::move(text); }

    // 0 left, 1 centre, 2 right; handed to the text view as is.
    std::int32_t textAligmentValue() const { return textAligmentValue_; }
    void setTextAligmentValue(std::int32_t value) { textAligmentValue_ = value; }

    // 0 top, 1 middle, 2 bottom.
    std::int32_t textVerticalAligmentValue() const { return textVerticalAligmentValue_; }
    void setTextVerticalAligmentValue(std::int32_t value) { textVerticalAligmentValue_ = value; }

    const std::optional<platform::Font>& fontValue() const { return fontValue_; }
    void setFontValue(std::optional<platform::Font> font) { fontValue_ = std::move(font); }

    const std::optional<platform::Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<platform::Color> color) { textColor_ = color; }

    // Keyed archive.
    std::vector<std::string> archiveClassNames() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static std::shared_ptr<platform::Archivable> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::optional<std::string> textValue_;
    std::int32_t textAligmentValue_ = 0;
    std::int32_t textVerticalAligmentValue_ = 0;
    std::optional<platform::Font> fontValue_;
    std::optional<platform::Color> textColor_;
};

} // namespace scribora
