#pragma once
// Where web pages come from: makeContent() gives the real one, on Qt
// WebEngine, started when the first page is made; tests install a factory of
// their own.

#include "platform/web/WebContent.h"

#include <functional>
#include <memory>

namespace platform {

class WebEngine {
public:
    using Factory = std::function<std::unique_ptr<WebContent>()>;

    // A new page; the engine starts with the first one. Null when the engine
    // cannot start (its failure is logged once).
    static std::unique_ptr<WebContent> makeContent();
    // Tests: pages come from `factory` (none: the real engine again).
    static void setFactory(Factory factory);
    // Whether the real engine has been started in this process.
    static bool isStarted();
};

} // namespace platform
