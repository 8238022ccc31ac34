/*
 * Mail address helpers: recipients() joins To and Cc, parseAddressList splits typed text into
 * trimmed parts, and isPlausibleAddress refuses anything but a single bare address.
 */
#include "platform/services/MailMessage.h"

#include <algorithm>

namespace platform {

std::vector<std::string> MailMessage::recipients() const {
    // Duplicates are kept: an address listed in both To and Cc appears twice.
    std::vector<std::string> all = to;
    all.insert(all.end(), cc.begin(), cc.end());
    return all;
}

// Splits at ',', ';' and newline, trimming spaces and tabs: " a@x ,, b@y\n" gives ["a@x", "b@y"].
std::vector<std::string> parseAddressList(const std::string& text) {
    std::vector<std::string> addresses;
    std::string current;
    auto flush = [&] {
        const auto first = current.find_first_not_of(" \t");
        const auto last = current.find_last_not_of(" \t");
        if (first != std::string::npos) {
            addresses.push_back(current.substr(first, last - first + 1));
        }
        current.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';' || c == '\n') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return addresses;
}

// Requires exactly one '@' that is neither first nor last: "a@b" passes, while "@b", "a@", "a@b@c"
// and "a b@c" fail. Bytes of 0x80 and above pass, because they compare as unsigned char.
bool isPlausibleAddress(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos) {
        return false;
    }
    return std::none_of(address.begin(), address.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
               c == '(' || c == ')' || c == '\\';
    });
}

} // namespace platform
