#include "sharing/TwitterSharer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/services/UrlOpener.h"

#include <QUrl>

namespace scribora {

using platform::Settings;

namespace {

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
    const QByteArray text = QUrl::toPercentEncoding(QString::fromStdString(promotionalText()));
    return base + (base.find('?') == std::string::npos ? "?text=" : "&text=") + text.toStdString();
}

std::string TwitterSharer::accountAppUrl() {
    return setting("twitterAccountAppUrl", "twitter://user?screen_name=scribora");
}

std::string TwitterSharer::accountWebUrl() {
    return setting("twitterAccountWebUrl", "https://twitter.com/scribora");
}

void TwitterSharer::share() {
    auto& opener = platform::UrlOpener::shared();
    if (opener.open(tweetIntentUrl())) {
        return;
    }
    const std::string app = accountAppUrl();
    if (opener.canOpenScheme(schemeOf(app)) && opener.open(app)) {
        return;
    }
    if (!opener.open(accountWebUrl())) {
        platform::log("Tweet: no browser could be started");
    }
}

} // namespace scribora
