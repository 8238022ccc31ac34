#pragma once
// "name=value&name=value" texts: URL queries and form-encoded replies.
// Names and values are percent-encoded with the unreserved set kept (the
// form OAuth signatures need); decoding also takes "+" as a blank.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string formEncode(const FormFields& fields);
// Fields in their order; a part without "=" is a name with an empty value.
FormFields parseFormEncoded(std::string_view text);
// The query of a URL ("" when it has none), without the fragment.
std::string_view queryOfUrl(std::string_view url);
// The first value of that name.
std::optional<std::string> formValue(const FormFields& fields, std::string_view name);

std::string percentDecode(std::string_view text);

} // namespace platform
