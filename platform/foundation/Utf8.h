#pragma once
// UTF-8 checks for texts that come from files. libplist copies text bytes as
// they are but cannot write malformed UTF-8 back, so readers repair texts
// before anything can store them again.

#include <string>
#include <string_view>

namespace platform {

// True when text is well-formed UTF-8: no stray or missing continuation
// bytes, overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

// The text with each maximal ill-formed subsequence replaced by U+FFFD (the
// replacement Unicode recommends, as QString::fromUtf8 does).
std::string repairedUtf8(std::string_view text);

// Repairs text in place; true when anything was replaced.
bool repairUtf8(std::string& text);

} // namespace platform
