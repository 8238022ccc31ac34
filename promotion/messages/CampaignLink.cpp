/*
 * Decides whether a campaign link may be opened from its scheme alone. An http or https link
 * passes when "://" follows the scheme. The three store schemes are passed to the opener, which
 * answers later. Any other scheme, and a link with none, is refused.
 */
#include "promotion/messages/CampaignLink.h"

#include "platform/services/UrlOpener.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace scribora {

namespace {

// The scheme in lower case; empty when the text has none.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    // A scheme must start with a letter and end at the first colon. "mailto:x" gives "mailto" and
    // is then refused; ":x" and "1a:x" give none.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

} // namespace

void campaignLinkMayOpen(const std::string& url, platform::UrlOpener& opener,
                         std::function<void(bool)> answer) {
    const std::string scheme = schemeOf(url);
    if (scheme == "http" || scheme == "https") {
        answer(url.size() > scheme.size() + 3 && url.compare(scheme.size(), 3, "://") == 0);
        return;
    }
    static constexpr std::array<const char*, 3> kStoreSchemes{"itms-apps", "itms", "appstream"};
    if (std::find(kStoreSchemes.begin(), kStoreSchemes.end(), scheme) != kStoreSchemes.end()) {
        opener.canOpenScheme(scheme, std::move(answer));
        return;
    }
    answer(false);
}

} // namespace scribora
