#pragma once
// Tells the user in the status bar how each pack download ended, for as long
// as it lives: "Download completed!" or "Downloading error!" for two seconds.
// The downloader itself only posts the end (the model shows nothing).

#include "platform/foundation/NotificationCenter.h"

namespace scribora {

class PackDownloadMessages {
public:
    PackDownloadMessages();

    static constexpr double kMessageDuration = 2.0;

private:
    platform::ObserverToken downloadEnded_;
};

} // namespace scribora
