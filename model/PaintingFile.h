#pragma once
// A page's painting file ("PaintImage-%f" in the Library folder) is made from
// a paint snapshot that the snapshot writer has already written: it becomes a
// second name of the same file, so nothing is copied on the interface thread
// and the file is whole the moment its name exists. Its bytes and its folder
// are flushed on the storage queue, so they reach the disk before any archive
// queued after them names the file.

#include "model/LibraryFiles.h"

#include <functional>
#include <string>

namespace scribora {

// Gives the snapshot the painting's name (a copy where the two folders cannot
// share a file). False, with `error` saying why, when nothing was made.
bool placePainting(const std::string& snapshot, const std::string& painting, std::string* error);

// Queues the flush of the painting file `name` (in the Library folder) on the
// storage queue. When it fails the name counts as unflushed, so no archive
// naming it is written, and `failed` runs on the main queue.
void flushPainting(const std::string& name, std::function<void()> failed);

// Of `names`, those whose flush failed. Storage queue only.
LibraryNames unflushedAmong(const LibraryNames& names);

} // namespace scribora
