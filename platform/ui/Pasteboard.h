#pragma once
// The general pasteboard: the system clipboard, text only. Anything else on
// the clipboard (an image, files) reads as no string.

#include <optional>
#include <string>

namespace platform {

class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    std::optional<std::string> string() const;
    void setString(const std::string& text);
    bool hasString() const { return string().has_value(); }

private:
    Pasteboard() = default;
};

} // namespace platform
