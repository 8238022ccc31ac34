/*
 * Shows a status-bar message each time the download manager posts the end of a download. The
 * notification's object is read as a success flag, and the observer stays registered through the
 * token held in downloadEnded_.
 */
#include "shell/PackDownloadMessages.h"

#include "model/DownloadManager.h"
#include "platform/ui/StatusBarOverlay.h"

namespace scribora {

PackDownloadMessages::PackDownloadMessages()
    : downloadEnded_(platform::NotificationCenter::defaultCenter().addObserverForName(
          DownloadManager::kDownloadEndedNotification, [](const platform::Notification& notification) {
              auto overlay = platform::StatusBarOverlay::sharedOverlay();
              // True means the download finished; anything else, including a missing object, is
              // shown as an error.
              if (notification.object.asBool()) {
                  overlay->showSuccessMessage("Download completed!", kMessageDuration, true);
              } else {
                  overlay->showErrorMessage("Downloading error!", kMessageDuration, true);
              }
          })) {}

} // namespace scribora
