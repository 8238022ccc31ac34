#pragma once
// One thing placed on a page: a text box (type 0, content a
// TextBoxConfiguration), a picture (type 1, content the bare name of a
// "%f-image" file in the Library folder) or the page's painting (type 2,
// content the bare name of a "PaintImage-%f" file in the Library folder).

#include "model/TextBoxConfiguration.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
class KeyedUnarchiver;
}

namespace scribora {

// None, a file name (or, handed to a painting, the path of a snapshot), or a
// text box's settings.
using ElementContent = std::variant<std::monostate, std::string, std::shared_ptr<TextBoxConfiguration>>;

class StoreElement : public platform::Archivable, public std::enable_shared_from_this<StoreElement> {
public:
    enum Type : std::int32_t { TextBox = 0, Picture = 1, Painting = 2 };

    StoreElement() = default;

    std::int32_t elementType() const { return elementType_; }
    void setElementType(std::int32_t type) { elementType_ = type; }

    const platform::Rect& elementFrame() const { return elementFrame_; }
    void setElementFrame(const platform::Rect& frame) { elementFrame_ = frame; }

    const ElementContent& elementContent() const { return elementContent_; }
    // For a painting the content is the path of a written paint snapshot: it
    // becomes a new "PaintImage-%f" file in the Library folder, flushed on the
    // storage queue, and the element keeps the bare name. When the file cannot
    // be made, or its flush fails, the former content stays (comes back), so
    // the element never names a missing file. Other types hold the content.
    void setElementContent(ElementContent content);

    // Conveniences for readers of the content.
    std::optional<std::string> contentFileName() const;
    std::shared_ptr<TextBoxConfiguration> textBoxConfiguration() const;
    // The file of a picture or painting under the current Library folder,
    // from the last part of the stored name; none for a name that is empty,
    // "." or "..".
    std::optional<std::string> contentFilePath() const;

    // Keyed archive.
    std::vector<std::string> archiveClassNames() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static std::shared_ptr<platform::Archivable> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::int32_t elementType_ = TextBox;
    platform::Rect elementFrame_;
    ElementContent elementContent_;
};

} // namespace scribora
