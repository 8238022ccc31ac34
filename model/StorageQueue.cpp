/*
 * A static serial queue, built lazily and shared by every caller.
 */
#include "model/StorageQueue.h"

namespace scribora {

platform::SerialQueue& storageQueue() {
    static platform::SerialQueue queue("scribora.storage", platform::QueuePriority::High);
    return queue;
}

} // namespace scribora
