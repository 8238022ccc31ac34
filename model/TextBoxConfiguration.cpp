/*
 * Copies and archives one text box's settings under five fixed keys. Fonts go through the record
 * converters and colours through the colour coder, and each is written as an empty value when
 * absent.
 */
#include "model/TextBoxConfiguration.h"

#include "model/RecordCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/graphics/ColorCoding.h"

namespace scribora {

namespace {
constexpr const char* kTextValueKey = "TextValue";
// Archives are read back by these exact strings, so changing one would leave the field unread in
// notebooks already stored.
constexpr const char* kTextAligmentValueKey = "TextAligmentValue";
constexpr const char* kTextVerticalAligmentValueKey = "TextVerticalAligmentValue";
constexpr const char* kFontValueKey = "FontValue";
constexpr const char* kTextColorKey = "TextColor";
} // namespace

std::shared_ptr<TextBoxConfiguration> TextBoxConfiguration::copy() const {
    auto result = std::make_shared<TextBoxConfiguration>();
    result->textValue_ = textValue_;
    result->textAligmentValue_ = textAligmentValue_;
    result->textVerticalAligmentValue_ = textVerticalAligmentValue_;
    if (fontValue_) {
        // A new font is built from the name and size, and a new colour from its four components,
        // so the copy holds its own objects rather than the source's.
        result->fontValue_ = platform::Font(fontValue_->name(), fontValue_->pointSize());
    }
    if (textColor_) {
        result->textColor_ = platform::Color::fromRGBA(textColor_->red, textColor_->green, textColor_->blue,
                                                       textColor_->alpha);
    }
    return result;
}

std::vector<std::string> TextBoxConfiguration::archiveClassNames() const {
    return {"TextBoxConfiguration", "NSObject"};
}

void TextBoxConfiguration::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(textValue_, kTextValueKey);
    coder.encodeInt32(textAligmentValue_, kTextAligmentValueKey);
    coder.encodeInt32(textVerticalAligmentValue_, kTextVerticalAligmentValueKey);
    coder.encodeObject(archivedFont(fontValue_), kFontValueKey);
    coder.encodeObject(textColor_ ? platform::ArchiveValue(platform::archivedColor(*textColor_))
                                  : platform::ArchiveValue(),
                       kTextColorKey);
}

std::shared_ptr<platform::Archivable> TextBoxConfiguration::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto configuration = std::make_shared<TextBoxConfiguration>();
    // Each field is read on its own. A missing text, font or colour stays none, and a missing
    // alignment takes whatever decodeInt32 returns for an absent key.
    configuration->textValue_ = coder.decodeString(kTextValueKey);
    configuration->textAligmentValue_ = coder.decodeInt32(kTextAligmentValueKey);
    configuration->textVerticalAligmentValue_ = coder.decodeInt32(kTextVerticalAligmentValueKey);
    configuration->fontValue_ = fontFromArchive(coder.decodeFont(kFontValueKey));
    configuration->textColor_ = platform::decodeColor(coder, kTextColorKey);
    return configuration;
}

} // namespace scribora
