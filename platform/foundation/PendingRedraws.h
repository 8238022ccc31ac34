#pragma once
// Redraws that Qt timers outside the main run loop still owe the screen (a
// web page's next render, a wheel pinch that ends when the wheel rests).
// Whoever owes one holds it until it is done; the end-to-end tests' settle
// probe waits until none is held. Main thread only.

namespace platform::pending_redraws {

void hold();
void release();
bool any();

} // namespace platform::pending_redraws
