/*
 * Builds and parses "name=value&name=value" texts. formEncode encodes each side with
 * percentEncodePathComponent, and parseFormEncoded splits on "&" and "=" and decodes each side
 * with percentDecode. queryOfUrl extracts the part to parse, and formValue looks up a name in the
 * result.
 */
#include "platform/net/FormEncoding.h"

#include "platform/net/Url.h"

#include <cctype>
#include <charconv>

namespace platform {

std::string formEncode(const FormFields& fields) {
    std::string out;
    // Order and duplicates are kept; an empty list gives "", and an empty name still yields
    // "=value".
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out += '&';
        }
        out += percentEncodePathComponent(name);
        out += '=';
        out += percentEncodePathComponent(value);
    }
    return out;
}

FormFields parseFormEncoded(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const auto part = text.substr(0, amp);
        // With no "&" left, the rest becomes the last part; empty parts, as in "a=1&&b=2" or a
        // trailing "&", are skipped.
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (part.empty()) {
            continue;
        }
        // Only the first "=" splits: "k=a=b" gives name "k" and value "a=b".
        const auto eq = part.find('=');
        fields.emplace_back(percentDecode(part.substr(0, eq)), eq == std::string_view::npos
                                                                   ? std::string()
                                                                   : percentDecode(part.substr(eq + 1)));
    }
    return fields;
}

std::string_view queryOfUrl(std::string_view url) {
    const auto hash = url.find('#');
    // The fragment is dropped first, so "x#a?b" has no query.
    url = url.substr(0, hash);
    const auto question = url.find('?');
    return question == std::string_view::npos ? std::string_view() : url.substr(question + 1);
}

std::optional<std::string> formValue(const FormFields& fields, std::string_view name) {
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Example: "a+b%2Fc" decodes to "a b/c"; a "%" without two hex digits after it, as in
        // "100%", is kept as it is.
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            unsigned value = 0;
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace platform
