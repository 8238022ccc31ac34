#pragma once
// The one serial queue (high priority) on which page thumbnails and notebook
// archives are written. Keeping both on one queue means an archive written
// after a thumbnail write was queued always finds the thumbnail on disk.

#include "platform/foundation/Dispatch.h"

namespace scribora {

platform::SerialQueue& storageQueue();

} // namespace scribora
