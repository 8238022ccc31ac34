#pragma once
// The library's first frame waits on the font database and on the pictures
// of its bars, panels and notebook cells. The launch loads them on a thread
// of their own while the splash shows, before the main thread reads the
// notebooks; both caches are shared between threads, so building the screen
// then finds them ready. The thread then posts the main thread's own font
// lookups to its loop, as the toolkit keeps those per thread. A picture left
// out here is only loaded later, on the main thread.

namespace scribora {

// Once per process; returns at once.
void startLibraryWarmUp();
// Waits for a started warm-up to end. The toolkit's font database and image
// readers it uses must outlive it, so the application waits before quitting.
void finishLibraryWarmUp();

} // namespace scribora
