#pragma once
// Application-wide lifecycle events, posted on the main thread by the
// application's delegate.

namespace platform {

// The application comes back from the background (its window from being
// minimised or hidden).
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";

} // namespace platform
