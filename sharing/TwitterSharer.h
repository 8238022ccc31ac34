#pragma once
// The promotional tweet. Linux has no system tweet composer, so the composer
// is the service's web tweet intent with the promotional text filled in,
// opened in the user's browser. When that cannot be opened, the maker's
// account opens instead: in the service's own application when a handler for
// its scheme is registered, else the account's web page; when nothing opens
// that either, its address is shown for the user to copy. Every URL goes
// through the app's one URL opener. Main thread only.

#include <memory>
#include <string>

namespace platform {
class View;
}

namespace scribora {

class TwitterSharer {
public:
    static TwitterSharer& sharedTwitterSharer();

    // The promotional text, the tweet intent's address and the two account
    // URLs, from the settings (built-in values where they are not set).
    static std::string promotionalText();
    static std::string tweetIntentUrl();
    static std::string accountAppUrl();
    static std::string accountWebUrl();

    // Not retained: where a composer would be presented.
    void setViewController(const std::shared_ptr<platform::View>& view) { viewController_ = view; }
    std::shared_ptr<platform::View> viewController() const { return viewController_.lock(); }

    void share();

private:
    TwitterSharer() = default;
    void openAccountWebPage(unsigned attempt);

    std::weak_ptr<platform::View> viewController_;
    unsigned attempt_ = 0;
};

} // namespace scribora
