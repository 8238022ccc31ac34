#pragma once
// The library's first frame waits on the font database and on the pictures
// of its bars, panels and notebook cells. A start loads them on a thread of
// their own while the main thread reads the notebooks; both caches are shared
// between threads, so building the screen then finds them ready. A picture
// left out here is only loaded later, on the main thread.

namespace scribora {

// Once per process; returns at once.
void startLibraryWarmUp();

} // namespace scribora
