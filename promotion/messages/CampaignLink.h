#pragma once
// Which campaign links the application opens: web links always, store links
// when a store application takes their scheme, nothing else (a server's
// reply must not make the desktop run a file or another handler).

#include <functional>
#include <string>

namespace platform {
class UrlOpener;
}

namespace scribora {

// Answers at once for web links and refused ones, later for a store link.
void campaignLinkMayOpen(const std::string& url, platform::UrlOpener& opener,
                         std::function<void(bool)> answer);

} // namespace scribora
