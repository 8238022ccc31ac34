#pragma once
// Application-wide lifecycle events, posted on the main thread by the
// application's delegate.

namespace platform {

// The application comes back from the background (its window from being
// minimised or hidden).
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";

// The application goes to the background (its window minimised or hidden).
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
// The application is about to end.
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

} // namespace platform
