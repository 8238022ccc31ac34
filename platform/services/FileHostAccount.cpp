/*
 * Links an account through the browser with an authorization code and PKCE, keeps the tokens, uses
 * them for calls and revokes them on unlink. startLink creates a verifier and a listener, and
 * handleOpenURL accepts only the return whose redirect and state match the pending link, then
 * trades its code for tokens through requestTokens. sendAuthorized waits for the keyring and sends
 * the call. On a first 401 it goes through refresh, which runs one renew at a time and queues the
 * other callers in renewalWaiting_. Network and sign-in callbacks hold a weak reference, so
 * replies after the account is gone are ignored.
 */
#include "platform/services/FileHostAccount.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/WatchedRequest.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"
#include "platform/services/FileHostReplies.h"

namespace platform {

namespace {

// The token reply is capped at kMaxReplyBytes, 1 << 20 = 1048576 bytes.
HttpRequest tokenFormPost(const std::string& url, const FormFields& items, double timeout) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    const auto body = formEncode(items);
    request.body.assign(body.begin(), body.end());
    request.timeout = timeout;
    request.maxBodyBytes = FileHostAccount::kMaxReplyBytes;
    return request;
}

std::optional<std::string> returnQueryValue(std::string_view url, std::string_view name) {
    return formValue(parseFormEncoded(queryOfUrl(url)), name);
}

} // namespace

std::shared_ptr<FileHostAccount> FileHostAccount::create(FileHostConfig config) {
    // Ownership goes through a shared_ptr, which weak_from_this needs to hand the callbacks a live
    // weak reference.
    return std::shared_ptr<FileHostAccount>(new FileHostAccount(std::move(config)));
}

FileHostAccount::FileHostAccount(FileHostConfig config)
    : config_(std::move(config)), http_(std::make_shared<HttpClient>()),
      tokens_(kSecretService, kSecretKey, readFileHostTokens, storedFileHostTokens) {}

// --- Tokens

void FileHostAccount::storeTokens(Tokens tokens) {
    tokens_.store(std::move(tokens));
}

bool FileHostAccount::isLinked() const {
    return tokens().has_value();
}

void FileHostAccount::whenLinkKnown(std::function<void()> then) const {
    tokens_.whenLoaded(std::move(then));
}

// --- Linking

FileHostAccount::LinkStart
FileHostAccount::startLink(std::function<void(const std::string& url)> browserUnavailable) {
    if (!config_.isComplete()) {
        log("FileHostAccount: the file host is not set up (settings fileHostAppKey, fileHostAuthorizeUrl, "
            "fileHostApiHost, fileHostContentHost, fileHostAccessRoot)");
        return LinkStart::NotConfigured;
    }
    // 48 bytes encode to a 64-character verifier.
    const auto verifierBytes = secureRandomBytes(48);
    if (!verifierBytes) {
        log("FileHostAccount: no random bytes for the sign-in");
        return LinkStart::ListenerFailed;
    }
    const auto verifier = base64UrlEncode(*verifierBytes);
    // Dropped before listening, so a failed start leaves no pending link and isLinking is false.
    pending_.reset();
    std::weak_ptr<FileHostAccount> weak = weak_from_this();
    const bool listening =
        signIn_.listen(config_.redirectPort, config_.redirectPath, [weak](const std::string& url) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // The handler is copied before the call, so one that replaces returnHandler_ does not
            // destroy the function while it runs.
            if (self->returnHandler_) {
                auto handler = self->returnHandler_;
                handler(url);
            } else {
                // Without a return handler nobody waits for the result, so settled is empty.
                self->handleOpenURL(url, {});
            }
        });
    if (!listening) {
        return LinkStart::ListenerFailed;
    }
    PendingLink link;
    link.verifier = verifier;
    link.redirectUri = signIn_.redirectUri();
    // S256: the page gets the hash of the verifier, and only the later code exchange sends the
    // verifier itself.
    const auto challenge = base64UrlEncode(sha256(verifier));
    // An authorize URL that already has a query gets its fields after '&', otherwise after '?'.
    link.authorizeUrl = config_.authorizeUrl +
                        (config_.authorizeUrl.find('?') == std::string::npos ? "?" : "&") +
                        formEncode({{"client_id", config_.appKey},
                                    {"response_type", "code"},
                                    {"redirect_uri", link.redirectUri},
                                    {"state", signIn_.state()},
                                    {"code_challenge", challenge},
                                    {"code_challenge_method", "S256"},
                                    {"token_access_type", "offline"}});
    // Stored before the browser opens, so handleOpenURL can recognise the return.
    pending_ = std::move(link);
    signIn_.open(pending_->authorizeUrl, std::move(browserUnavailable));
    return LinkStart::Started;
}

bool FileHostAccount::handleOpenURL(const std::string& url, std::function<void(bool linked)> settled) {
    if (!pending_) {
        return false;
    }
    const auto& redirect = pending_->redirectUri;
    // The URL must be the redirect URI exactly or followed by '?'. With redirect R, "R?code=1"
    // matches, while "Rx" and "R/x" do not.
    const bool ours = url.compare(0, redirect.size(), redirect) == 0 &&
                      (url.size() == redirect.size() || url[redirect.size()] == '?');
    const auto state = returnQueryValue(url, "state");
    // A constant-time comparison, so the time taken does not depend on where the state differs.
    if (!ours || !state || !constantTimeTextEquals(*state, signIn_.state())) {
        return false;
    }
    // The link is taken out and the listener stopped before the exchange, so a second return
    // carrying the same state is refused.
    const PendingLink link = std::move(*pending_);
    pending_.reset();
    signIn_.stop();

    // An empty code is treated as no code.
    if (auto code = returnQueryValue(url, "code"); code && !code->empty()) {
        exchangeCode(*code, link.redirectUri, link.verifier, std::move(settled));
        return true;
    }
    // The service's error field is logged when given, otherwise "no code".
    log("FileHostAccount: the sign-in ended without a link (" +
        returnQueryValue(url, "error").value_or("no code") + ")");
    if (settled) {
        std::weak_ptr<FileHostAccount> weak = weak_from_this();
        // Posted rather than called, so settled runs after handleOpenURL has returned true. It
        // gets the link state as it was, since no token changed.
        RunLoop::main().post([weak, settled = std::move(settled)] {
            if (auto self = weak.lock()) {
                settled(self->isLinked());
            }
        });
    }
    return true;
}

void FileHostAccount::exchangeCode(const std::string& code, const std::string& redirectUri,
                                   const std::string& verifier, std::function<void(bool linked)> settled) {
    // The service checks the verifier against the challenge sent with the sign-in page.
    requestTokens({{"code", code},
                   {"grant_type", "authorization_code"},
                   {"client_id", config_.appKey},
                   {"redirect_uri", redirectUri},
                   {"code_verifier", verifier}},
                  [settled = std::move(settled)](FileHostAccount& self, const HttpResponse& response,
                                                 std::optional<Tokens> tokens) {
                      // On refusal nothing is stored, so settled reports whatever link already
                      // existed.
                      if (tokens) {
                          self.storeTokens(std::move(*tokens));
                      } else {
                          log("FileHostAccount: the sign-in code was not accepted: " +
                              file_host_reply::failureText(response));
                      }
                      if (settled) {
                          settled(self.isLinked());
                      }
                  });
}

void FileHostAccount::requestTokens(FormFields form, TokensReply done) {
    // client_secret is added only when the configuration has one.
    if (!config_.appSecret.empty()) {
        form.emplace_back("client_secret", config_.appSecret);
    }
    std::weak_ptr<FileHostAccount> weak = weak_from_this();
    WatchedRequest::send(
        http_, tokenFormPost(config_.apiHost + "/oauth2/token", form, config_.requestTimeout),
        config_.requestTimeout, [weak, done = std::move(done)](const HttpResponse& response) {
            using file_host_reply::textField;
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Tokens come only from a successful reply with JSON and a non-empty access_token; the
            // refresh token may be empty.
            auto json = response.succeeded() ? file_host_reply::jsonBody(response) : std::nullopt;
            std::optional<Tokens> tokens;
            if (json && !textField(*json, "access_token").empty()) {
                tokens = Tokens{textField(*json, "access_token"), textField(*json, "refresh_token")};
            }
            done(*self, response, std::move(tokens));
        });
}

void FileHostAccount::unlink() {
    // A running sign-in is abandoned first, so its return is no longer accepted.
    pending_.reset();
    signIn_.stop();
    if (!tokens_.isLoaded()) {
        // The kept tokens are revoked too, once the keyring has given them.
        tokens_.whenLoaded(weakCall(weak_from_this(), [](FileHostAccount& self) { self.unlink(); }));
        return;
    }
    const auto current = tokens();
    if (!current) {
        return;
    }
    // Forgotten before revoking, so isLinked is false at once whatever the service answers.
    tokens_.forget();
    revoke(current->accessToken, current->refreshToken);
}

// Revoking the access token ends its grant at the service, refresh token
// included; an expired one is renewed first so that the grant still ends.
void FileHostAccount::revoke(const std::string& accessToken, const std::string& refreshToken) {
    HttpRequest request;
    request.method = "POST";
    request.url = config_.apiHost + "/2/auth/token/revoke";
    request.headers = {{"Authorization", "Bearer " + accessToken}};
    request.timeout = config_.requestTimeout;
    request.maxBodyBytes = kMaxReplyBytes;
    std::weak_ptr<FileHostAccount> weak = weak_from_this();
    WatchedRequest::send(http_, std::move(request), config_.requestTimeout,
                         [weak, refreshToken](const HttpResponse& response) {
                             auto self = weak.lock();
                             // A 401 means the access token expired. The refresh token is renewed
                             // and its new access token is revoked with an empty refresh token, so
                             // there is at most one renewal.
                             if (self && response.completed && response.status == 401 &&
                                 !refreshToken.empty()) {
                                 self->renew(refreshToken, [weak](std::optional<Tokens> renewed) {
                                     if (auto self = weak.lock(); self && renewed) {
                                         // The renewed tokens are never stored; they exist only to
                                         // be revoked.
                                         self->revoke(renewed->accessToken, {});
                                     }
                                 });
                                 return;
                             }
                             if (!response.succeeded()) {
                                 log("FileHostAccount: the token could not be revoked: " +
                                     file_host_reply::failureText(response));
                             }
                         });
}

// --- Calls with the access token

void FileHostAccount::sendAuthorized(AuthorizedCall call, HttpClient::Completion completion) {
    // The kept tokens first come from the keyring.
    tokens_.whenLoaded([weak = weak_from_this(), call = std::move(call), completion = std::move(completion)] {
        // The private overload starts with retried false.
        if (auto self = weak.lock()) {
            self->sendAuthorized(call, completion, false);
        }
    });
}

void FileHostAccount::sendAuthorized(AuthorizedCall call, HttpClient::Completion completion, bool retried) {
    const auto& current = tokens();
    // Without tokens the completion runs right away with the "not linked" error and no request is
    // sent.
    if (!current) {
        HttpResponse response;
        response.error = "not linked";
        completion(response);
        return;
    }
    std::weak_ptr<FileHostAccount> weak = weak_from_this();
    auto watched = WatchedRequest::send(
        http_, call.makeRequest(current->accessToken), call.timeout,
        [weak, call, completion, retried, used = current->accessToken](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // retried stops a second 401 from renewing again; it goes to the completion.
            if (response.completed && response.status == 401 && !retried) {
                // The first 401 is captured so it can be returned when no renewal succeeds.
                self->refresh(used, [weak, call, completion, response](bool refreshed) {
                    auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    // The call's owner gave it up while the token was renewed.
                    if (call.stillWanted && !call.stillWanted()) {
                        return;
                    }
                    if (refreshed) {
                        self->sendAuthorized(call, completion, true);
                    } else {
                        completion(response);
                    }
                });
                return;
            }
            completion(response);
        },
        call.progressed);
    // The retry also reaches sent, so the caller can cancel the request now on the wire.
    if (call.sent) {
        call.sent(watched);
    }
}

// One renewal at a time: a second would spend the refresh token again and
// could leave the first one's access token revoked, so calls that meet a
// 401 meanwhile wait for the running renewal's result.
void FileHostAccount::refresh(const std::string& rejectedToken, std::function<void(bool refreshed)> done) {
    // For example, calls A and B both get a 401 with token T. A starts the renewal and B is
    // queued, and both resend once it succeeds. A call C that used T but fails after the new token
    // is stored gets true at once.
    const auto& current = tokens();
    // Without a refresh token there is nothing to renew.
    if (!current || current->refreshToken.empty()) {
        done(false);
        return;
    }
    if (current->accessToken != rejectedToken) {
        // Renewed since the call was sent: it goes again with the new token.
        done(true);
        return;
    }
    renewalWaiting_.push_back(std::move(done));
    // Only the first waiter starts a renewal; later ones just wait in the queue.
    if (renewalWaiting_.size() > 1) {
        return;
    }
    std::weak_ptr<FileHostAccount> weak = weak_from_this();
    // Copied because storeTokens replaces the tokens that current refers to.
    const std::string refreshToken = current->refreshToken;
    renew(refreshToken, [weak, refreshToken](std::optional<Tokens> renewed) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // An unlink meanwhile wins over the renewal.
        const bool refreshed = renewed && self->tokens() && self->tokens()->refreshToken == refreshToken;
        if (refreshed) {
            self->storeTokens(std::move(*renewed));
        }
        // Taken out before the callbacks run, so a renewal one of them starts gets its own queue;
        // clear leaves the moved-from vector definitely empty.
        auto waiting = std::move(self->renewalWaiting_);
        self->renewalWaiting_.clear();
        for (auto& done : waiting) {
            done(refreshed);
        }
    });
}

void FileHostAccount::renew(const std::string& refreshToken,
                            std::function<void(std::optional<Tokens>)> done) {
    // Unlike the code exchange, no verifier or redirect is sent.
    requestTokens(
        {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", config_.appKey}},
        [refreshToken, done = std::move(done)](FileHostAccount& self, const HttpResponse& response,
                                               std::optional<Tokens> tokens) {
            if (tokens) {
                // The service may keep the refresh token.
                if (tokens->refreshToken.empty()) {
                    // For example, a reply with only a new access token keeps the old refresh
                    // token, so later renewals still work.
                    tokens->refreshToken = refreshToken;
                }
                done(std::move(tokens));
                return;
            }
            log("FileHostAccount: the access token could not be renewed: " +
                file_host_reply::failureText(response));
            // A 400 or 401 drops the link only if the kept tokens still hold this refresh token. A
            // failure on an older token keeps the newer link.
            if (response.completed && (response.status == 400 || response.status == 401) && self.tokens() &&
                self.tokens()->refreshToken == refreshToken) {
                // The service no longer knows the grant: the link is gone.
                self.tokens_.forget();
            }
            done(std::nullopt);
        });
}

} // namespace platform
