#pragma once
// The entry point of the web engine module (libscribora_webengine.so), which
// WebEngine loads on first use. The module links only Qt: what it needs of
// the program comes in through WebEngineHost.

#include "platform/graphics/Image.h"

#include <QImage>
#include <string_view>

namespace platform {

class WebContent;

struct WebEngineHost {
    void (*log)(std::string_view text);
    Image (*makeImage)(QImage pixels, double scale);
    // A render is owed to the screen (true) or no longer (false).
    void (*redrawPending)(bool pending);
};

using ScriboraMakeWebContent = WebContent* (*)(const WebEngineHost& host);
inline constexpr const char* kScriboraMakeWebContentSymbol = "scriboraMakeWebContent";

} // namespace platform
