#pragma once
// The file host's account link: links through the user's browser (OAuth 2
// authorization code with PKCE, returning to a loopback listener on the
// configured port), keeps the tokens in the secret store, unlinks (revoking
// the token) and sends the calls that need the access token, refreshing an
// expired one once when a call answers 401. The tokens come from the keyring
// off the main thread; calls wait for them. Main thread only; completions
// run on the main loop.

#include "platform/net/FormEncoding.h"
#include "platform/net/HttpClient.h"
#include "platform/security/CachedSecret.h"
#include "platform/services/BrowserSignIn.h"
#include "platform/services/FileHostConfig.h"
#include "platform/services/StoredSessions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class WatchedRequest;

class FileHostAccount : public std::enable_shared_from_this<FileHostAccount> {
public:
    static constexpr const char* kSecretService = "Scribora file host";
    static constexpr const char* kSecretKey = "tokens";
    // A longer reply (token, revoke or upload) fails its call.
    static constexpr std::size_t kMaxReplyBytes = std::size_t(1) << 20;

    static std::shared_ptr<FileHostAccount> create(FileHostConfig config);
    FileHostAccount(const FileHostAccount&) = delete;
    FileHostAccount& operator=(const FileHostAccount&) = delete;

    const FileHostConfig& config() const { return config_; }

    // An account's tokens are kept. False until they have come from the
    // keyring (asking starts that read).
    bool isLinked() const;
    // Runs `then` once the kept tokens are known: at once, or on the main
    // loop when the keyring has answered or did not in time (no link then).
    void whenLinkKnown(std::function<void()> then) const;
    bool isLinkKnown() const { return tokens_.isLoaded(); }
    enum class LinkStart { Started, NotConfigured, ListenerFailed };
    // Listens for the return and sends the browser to the sign-in page. When
    // no browser opens it, `browserUnavailable` gets the page's address later
    // and the listener still waits, so the user can open it by hand.
    LinkStart startLink(std::function<void(const std::string& url)> browserUnavailable = {});
    bool isLinking() const { return pending_.has_value(); }
    // The sign-in page of the running link.
    std::string authorizeUrl() const { return pending_ ? pending_->authorizeUrl : std::string(); }
    // Where the listener hands the browser's return (the application's
    // open-URL path); without one the account takes it itself.
    void setReturnHandler(std::function<void(const std::string& url)> handler) {
        returnHandler_ = std::move(handler);
    }
    // True when `url` is the return of the running link (its redirect and
    // state); the link then settles (the code exchanged for tokens, or a
    // refusal) and `settled` runs with the new link state. False for any
    // other URL, which changes nothing.
    bool handleOpenURL(const std::string& url, std::function<void(bool linked)> settled);
    // Forgets the tokens at once and revokes the token at the service.
    void unlink();

    // A call that needs the access token.
    struct AuthorizedCall {
        std::function<HttpRequest(const std::string& token)> makeRequest;
        double timeout = 0;
        std::function<void()> progressed;
        // Asked before the call is sent again with a renewed token; false
        // drops it (its completion never runs).
        std::function<bool()> stillWanted;
        // Gets every request put on the wire, so that it can be cancelled.
        std::function<void(const std::shared_ptr<WatchedRequest>&)> sent;
    };
    // Sends the call with the access token; a 401 renews the token once and
    // sends it again. Without a link it fails at once ("not linked").
    void sendAuthorized(AuthorizedCall call, HttpClient::Completion completion);

private:
    explicit FileHostAccount(FileHostConfig config);

    using Tokens = FileHostTokens;
    struct PendingLink {
        std::string verifier;
        std::string redirectUri;
        std::string authorizeUrl;
    };

    const std::optional<Tokens>& tokens() const { return tokens_.value(); }
    void storeTokens(Tokens tokens);
    void exchangeCode(const std::string& code, const std::string& redirectUri, const std::string& verifier,
                      std::function<void(bool linked)> settled);
    // Posts `form` (with the app secret) to the token endpoint; `done` gets
    // the reply and the tokens it holds, while the account lives.
    using TokensReply = std::function<void(FileHostAccount& self, const HttpResponse& response,
                                           std::optional<Tokens> tokens)>;
    void requestTokens(FormFields form, TokensReply done);
    void sendAuthorized(AuthorizedCall call, HttpClient::Completion completion, bool retried);
    // Renews the access token that a call had refused; `done` says whether
    // a newer one is there to try.
    void refresh(const std::string& rejectedToken, std::function<void(bool refreshed)> done);
    // New tokens for the refresh token, or none.
    void renew(const std::string& refreshToken, std::function<void(std::optional<Tokens>)> done);
    void revoke(const std::string& accessToken, const std::string& refreshToken);

    FileHostConfig config_;
    std::shared_ptr<HttpClient> http_;
    BrowserSignIn signIn_{"FileHostAccount"};
    std::function<void(const std::string&)> returnHandler_;
    std::optional<PendingLink> pending_;
    CachedSecret<Tokens> tokens_;
    // Those waiting for the renewal that runs; empty when none runs.
    std::vector<std::function<void(bool refreshed)>> renewalWaiting_;
};

} // namespace platform
