#pragma once
// printf-style formatting into std::string, for the system's fixed formats
// ("Page_%f.jpg", "%@/%@/%@" written as "%s/%s/%s").

#include <string>

namespace platform {

std::string stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lower case by Unicode's rules ("ÄБ" gives "äб"), not only ASCII's.
std::string lowercaseString(const std::string& text);
// Whether the text's first character is in the platform's letter, decimal
// digit or white-space set (by Unicode); NO for an empty text.
bool beginsWithLetterDigitOrWhitespace(const std::string& text);

} // namespace platform
