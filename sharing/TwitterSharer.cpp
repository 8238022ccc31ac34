/*
 * Builds the promotional tweet's addresses from the settings and runs a chain of URL opens: the
 * tweet intent first, then the account in its own application when a handler for its scheme
 * exists, else the account's web page, and last an alert showing the tweet intent to copy. Each
 * open answers through a callback. Every callback compares the attempt number it captured with
 * attempt_, so a newer share() quietly ends the remaining steps of an older chain.
 */
#include "sharing/TwitterSharer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/UrlCopyAlert.h"

#include <QUrl>

namespace scribora {

using platform::Settings;

namespace {

// An absent setting and an empty one both give the built-in fallback, so a key set to an empty
// string cannot blank out an address.
std::string setting(const char* key, const char* fallback) {
    const auto value = Settings::shared().stringForKey(key);
    return value && !value->empty() ? *value : fallback;
}

std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

} // namespace

TwitterSharer& TwitterSharer::sharedTwitterSharer() {
    static TwitterSharer* sharer = new TwitterSharer(); // lives until the process ends
    return *sharer;
}

std::string TwitterSharer::promotionalText() {
    return "Scribora by " + setting("twitterHandle", "@scribora") +
           ". Available on the App Store: " + setting("twitterShortLink", "https://scribora.example/app");
}

std::string TwitterSharer::tweetIntentUrl() {
    const std::string base = setting("twitterIntentUrl", "https://twitter.com/intent/tweet");
    // The whole text is percent-encoded, spaces, ":" and "/" included, so it travels as a single
    // query value.
    const QByteArray text = QUrl::toPercentEncoding(QString::fromStdString(promotionalText()));
    // A configured intent URL that already carries a query gets the text appended with "&" rather
    // than a second "?".
    return base + (base.find('?') == std::string::npos ? "?text=" : "&text=") + text.toStdString();
}

std::string TwitterSharer::accountAppUrl() {
    return setting("twitterAccountAppUrl", "twitter://user?screen_name=scribora");
}

std::string TwitterSharer::accountWebUrl() {
    return setting("twitterAccountWebUrl", "https://twitter.com/scribora");
}

// Each step runs when the opener has answered, so a browser that cannot
// start leads to the fallbacks; a newer share ends an older one's chain.
void TwitterSharer::share() {
    const auto attempt = ++attempt_;
    platform::UrlOpener::shared().open(tweetIntentUrl(), [this, attempt](bool opened) {
        if (opened || attempt != attempt_) {
            return;
        }
        const std::string app = accountAppUrl();
        platform::UrlOpener::shared().canOpenScheme(schemeOf(app), [this, attempt, app](bool canOpen) {
            if (attempt != attempt_) {
                return;
            }
            if (!canOpen) {
                openAccountWebPage(attempt);
                return;
            }
            platform::UrlOpener::shared().open(app, [this, attempt](bool appOpened) {
                if (!appOpened && attempt == attempt_) {
                    openAccountWebPage(attempt);
                }
            });
        });
    });
}

void TwitterSharer::openAccountWebPage(unsigned attempt) {
    platform::UrlOpener::shared().open(accountWebUrl(), [this, attempt](bool opened) {
        if (!opened && attempt == attempt_) {
            platform::log("Tweet: no browser could be started");
            // The tweet itself, with its text: the account's page would leave
            // nothing to tweet once pasted.
            platform::UrlCopyAlert::show(tweetIntentUrl());
        }
    });
}

} // namespace scribora
