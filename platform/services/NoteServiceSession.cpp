/*
 * Manages the sign-in to the note service, keeps the resulting link, and gates note store calls on
 * it. authenticate() runs an OAuth 1 exchange: a signed request for a temporary token that names
 * the loopback return, the service's authorize page in the browser, then, once the browser comes
 * back with that token and a verifier, a signed request for the access token, which is stored as
 * the link. attempt_ is bumped by every authenticate and logout, and each callback carries its own
 * attempt, so replies from an abandoned sign-in are ignored. listNotebooks and createNote wait for
 * the kept link to load, fail without a valid link, and forget the link when the service rejects
 * the token.
 */
#include "platform/services/NoteServiceSession.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Url.h"
#include "platform/security/KeyDerivation.h"
#include "platform/services/StoredSessions.h"

#include <cmath>

namespace platform {

namespace {

constexpr const char* kTokenPath = "/oauth";
constexpr const char* kAuthorizePath = "/OAuth.action";
constexpr double kDefaultTimeout = 20;
constexpr const char* kLogPrefix = "NoteServiceSession: ";

} // namespace

NoteServiceSession::Configuration NoteServiceSession::Configuration::fromSettings() {
    const auto& settings = Settings::shared();
    Configuration configuration;
    configuration.host = settings.stringForKey("evernoteHost", "");
    configuration.consumerKey = settings.stringForKey("evernoteConsumerKey", "");
    configuration.consumerSecret = settings.stringForKey("evernoteConsumerSecret", "");
    // stoi and stod throw on text with no leading number; the catch keeps the default for the
    // failing value, but a value parsed before it stays. stoi also accepts "8080x" as 8080.
    try {
        configuration.redirectPort = std::stoi(settings.stringForKey("evernoteRedirectPort", "0"));
        configuration.callTimeout = std::stod(settings.stringForKey("evernoteTimeoutSeconds", "20"));
    } catch (const std::exception&) {
        log(std::string(kLogPrefix) + "a port or time-out setting is not a number; the defaults are used");
    }
    // A port outside 0..65535, such as "99999", becomes 0; a non-finite or non-positive time-out
    // falls back to 20 seconds.
    if (configuration.redirectPort < 0 || configuration.redirectPort > 65535) {
        configuration.redirectPort = 0;
    }
    if (!std::isfinite(configuration.callTimeout) || configuration.callTimeout <= 0) {
        configuration.callTimeout = kDefaultTimeout;
    }
    return configuration;
}

std::shared_ptr<NoteServiceSession> NoteServiceSession::create(Configuration configuration) {
    return std::shared_ptr<NoteServiceSession>(new NoteServiceSession(std::move(configuration)));
}

// noteStore_ reads configuration_, because the constructor parameter has already been moved from.
NoteServiceSession::NoteServiceSession(Configuration configuration)
    : configuration_(std::move(configuration)),
      noteStore_(NoteStoreClient::create(configuration_.callTimeout)),
      link_(kSecretService, kSecretKey, readNoteServiceLink, storedNoteServiceLink) {}

NoteServiceSession::~NoteServiceSession() = default;

// The kept link

void NoteServiceSession::storeLink(Link link) {
    link_.store(std::move(link));
}

void NoteServiceSession::whenLinkKnown(std::function<void()> then) const {
    link_.whenLoaded(std::move(then));
}

bool NoteServiceSession::isAuthenticated() const {
    const auto& current = link();
    // A link without an expiry never lapses; otherwise both sides are seconds since 1970.
    return current && (!current->expires || timeIntervalSince1970Now() < *current->expires);
}

void NoteServiceSession::logout() {
    // Bumping the attempt makes every reply still in flight return early; a login that is waiting
    // is told NotAuthenticated before the link is forgotten.
    ++attempt_;
    signIn_.stop();
    http_.cancelAll();
    if (auto completion = std::exchange(loginCompletion_, nullptr)) {
        completion(LoginResult::NotAuthenticated);
    }
    link_.forget();
}

// Signing in

std::string NoteServiceSession::baseUrl() const {
    auto base = secureServiceBaseUrl(configuration_.host).value_or("");
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

HttpRequest NoteServiceSession::signedGet(const std::string& path, FormFields parameters,
                                          const std::string& token, const std::string& tokenSecret) const {
    const auto url = baseUrl() + path;
    const OAuth1Credentials credentials{configuration_.consumerKey, configuration_.consumerSecret, token,
                                        tokenSecret};
    // Each request is signed with the current whole second and a fresh nonce.
    const auto timestamp = static_cast<std::int64_t>(std::floor(timeIntervalSince1970Now()));
    const auto signedParameters = OAuth1Signer::sign("GET", url, std::move(parameters), credentials,
                                                     timestamp, OAuth1Signer::makeNonce());
    HttpRequest request;
    // The signed OAuth parameters travel in the query string of the GET.
    request.url = url + "?" + formEncode(signedParameters);
    request.timeout = configuration_.callTimeout;
    request.maxBodyBytes = NoteStoreClient::kMaxReplyBytes;
    return request;
}

void NoteServiceSession::authenticate(LoginCompletion completion,
                                      std::function<void(const std::string&)> browserUnavailable) {
    // A login already waiting is answered NotAuthenticated before the new one replaces it.
    if (auto previous = std::exchange(loginCompletion_, nullptr)) {
        previous(LoginResult::NotAuthenticated);
    }
    // Starts a new attempt and cancels the old one's requests, so their replies no longer match.
    const auto attempt = ++attempt_;
    http_.cancelAll();
    loginCompletion_ = std::move(completion);
    browserUnavailable_ = std::move(browserUnavailable);
    if (!configuration_.isUsable() || baseUrl().empty()) {
        log(std::string(kLogPrefix) +
            "the note service's host and keys are not set, or the host is not HTTPS");
        // Posted rather than called, so the completion never runs inside authenticate();
        // finishLogin's attempt check turns it into a no-op if another authenticate or logout
        // comes first.
        RunLoop::main().post(weakCall(weak_from_this(), [attempt](NoteServiceSession& self) {
            self.finishLogin(attempt, LoginResult::NotConfigured);
        }));
        return;
    }
    std::weak_ptr<NoteServiceSession> weak = weak_from_this();
    const bool listening =
        signIn_.listen(configuration_.redirectPort, kReturnPath, [weak, attempt](const std::string& url) {
            if (auto self = weak.lock()) {
                self->didReturn(attempt, url);
            }
        });
    if (!listening) {
        RunLoop::main().post(weakCall(
            weak, [attempt](NoteServiceSession& self) { self.finishLogin(attempt, LoginResult::Failed); }));
        return;
    }
    // The service is told the return address with the sign-in's state value appended as its query.
    requestTemporaryToken(attempt, signIn_.redirectUri() + "?state=" + signIn_.state());
}

void NoteServiceSession::requestTemporaryToken(std::uint64_t attempt, const std::string& callback) {
    std::weak_ptr<NoteServiceSession> weak = weak_from_this();
    http_.send(
        signedGet(kTokenPath, {{"oauth_callback", callback}}, "", ""),
        [weak, attempt](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self || attempt != self->attempt_) {
                return;
            }
            // Both token replies are form-encoded; a failure logs the HTTP status when the call
            // completed, else the transport error.
            const auto reply = parseFormEncoded(response.bodyText());
            const auto token = formValue(reply, "oauth_token");
            if (!response.succeeded() || !token || token->empty()) {
                log(std::string(kLogPrefix) + "no request token: " +
                    (response.completed ? "HTTP status " + std::to_string(response.status) : response.error));
                self->finishLogin(attempt, LoginResult::Failed);
                return;
            }
            // A service that did not take the callback would send the browser elsewhere.
            if (formValue(reply, "oauth_callback_confirmed") != "true") {
                log(std::string(kLogPrefix) + "the service did not confirm the sign-in's return address");
                self->finishLogin(attempt, LoginResult::Failed);
                return;
            }
            // The request token is kept for didReturn's comparison, and its secret for signing the
            // access-token request.
            self->requestToken_ = *token;
            self->requestTokenSecret_ = formValue(reply, "oauth_token_secret").value_or("");
            const auto authorizeUrl =
                self->baseUrl() + kAuthorizePath + "?" + formEncode({{"oauth_token", self->requestToken_}});
            // The callback given to open hands the authorize URL to browserUnavailable_ when one
            // was supplied; otherwise the login fails.
            self->signIn_.open(authorizeUrl, [weak, attempt](const std::string& url) {
                auto self = weak.lock();
                if (!self || attempt != self->attempt_) {
                    return;
                }
                if (self->browserUnavailable_) {
                    self->browserUnavailable_(url);
                } else {
                    self->finishLogin(attempt, LoginResult::Failed);
                }
            });
        });
}

void NoteServiceSession::didReturn(std::uint64_t attempt, const std::string& url) {
    if (attempt != attempt_) {
        return;
    }
    const auto query = parseFormEncoded(queryOfUrl(url));
    const auto returnedToken = formValue(query, "oauth_token");
    // The returned oauth_token must equal the pending request token, compared in constant time; a
    // return with no token pending is also refused.
    if (!returnedToken || requestToken_.empty() || !constantTimeTextEquals(*returnedToken, requestToken_)) {
        log(std::string(kLogPrefix) + "the sign-in returned for another request");
        finishLogin(attempt, LoginResult::Failed);
        return;
    }
    const auto verifier = formValue(query, "oauth_verifier");
    if (!verifier || verifier->empty()) {
        // The user turned the access down on the service's page.
        finishLogin(attempt, LoginResult::NotAuthenticated);
        return;
    }
    requestAccessToken(attempt, *verifier);
}

void NoteServiceSession::requestAccessToken(std::uint64_t attempt, const std::string& verifier) {
    std::weak_ptr<NoteServiceSession> weak = weak_from_this();
    http_.send(
        signedGet(kTokenPath, {{"oauth_verifier", verifier}}, requestToken_, requestTokenSecret_),
        [weak, attempt](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self || attempt != self->attempt_) {
                return;
            }
            const auto reply = parseFormEncoded(response.bodyText());
            // The link's expiry starts unset and is filled in below only from a readable
            // edam_expires value.
            Link link{formValue(reply, "oauth_token").value_or(""),
                      formValue(reply, "edam_noteStoreUrl").value_or(""), std::nullopt};
            // The note store URL must pass isAcceptableNoteStoreUrl, or the sign-in fails even
            // when the reply carries a token.
            if (!response.succeeded() || link.token.empty() ||
                !self->isAcceptableNoteStoreUrl(link.noteStoreUrl)) {
                log(std::string(kLogPrefix) + "no access token: " +
                    (response.completed ? "HTTP status " + std::to_string(response.status) : response.error));
                self->finishLogin(attempt, LoginResult::Failed);
                return;
            }
            // Milliseconds since 1970.
            const auto expires = formValue(reply, "edam_expires").value_or("");
            if (!expires.empty()) {
                try {
                    // A value that is no finite number is damage: left out, as unreadable text is.
                    if (const double ms = std::stod(expires); std::isfinite(ms)) {
                        // Converted to seconds to match isAuthenticated: "1500000" gives 1500.
                        link.expires = ms / 1000;
                    }
                } catch (const std::exception&) {
                }
            }
            self->storeLink(std::move(link));
            log(std::string(kLogPrefix) + "signed in");
            self->finishLogin(attempt, LoginResult::Authenticated);
        });
}

// The token goes to this URL in every call: HTTPS only (plain HTTP only to
// this machine).
bool NoteServiceSession::isAcceptableNoteStoreUrl(const std::string& url) const {
    // Requires an explicit scheme, so a bare host is refused whatever secureServiceBaseUrl would
    // make of it.
    return url.find("://") != std::string::npos && secureServiceBaseUrl(url).has_value();
}

void NoteServiceSession::finishLogin(std::uint64_t attempt, LoginResult result) {
    // Only the current attempt finishes; the completion is taken out before it is called, so a
    // completion that calls authenticate() is not answered twice.
    if (attempt != attempt_) {
        return;
    }
    signIn_.stop();
    requestToken_.clear();
    requestTokenSecret_.clear();
    browserUnavailable_ = nullptr;
    if (auto completion = std::exchange(loginCompletion_, nullptr)) {
        completion(result);
    }
}

// Note store calls

template <typename Result>
std::function<void(Result)>
NoteServiceSession::forgettingOnAuthFailure(std::function<void(Result)> completion) {
    // Wraps a completion so that an authentication failure forgets the link (while the session
    // lives) before the completion gets the result unchanged.
    std::weak_ptr<NoteServiceSession> weak = weak_from_this();
    return [weak, completion](Result result) {
        if (const auto* failure = std::get_if<notestore::Failure>(&result)) {
            if (failure->isAuthenticationFailure()) {
                if (auto self = weak.lock()) {
                    log(std::string(kLogPrefix) + "the service no longer takes the token; it is forgotten");
                    self->link_.forget();
                }
            }
        }
        completion(std::move(result));
    };
}

void NoteServiceSession::listNotebooks(NoteStoreClient::NotebooksCompletion completion) {
    // Until the kept link has loaded, the call waits and then runs again; the weak pointer drops
    // it if the session is gone.
    if (!link_.isLoaded()) {
        whenLinkKnown(
            weakCall(weak_from_this(), [completion = std::move(completion)](NoteServiceSession& self) {
                self.listNotebooks(completion);
            }));
        return;
    }
    if (!isAuthenticated()) {
        // Without a valid link the call fails at once with the same invalid-auth failure that the
        // service would report.
        completion(notestore::Failure{notestore::Failure::Kind::User, notestore::Failure::kInvalidAuth, {}});
        return;
    }
    noteStore_->listNotebooks(link()->noteStoreUrl, link()->token,
                              forgettingOnAuthFailure(std::move(completion)));
}

void NoteServiceSession::createNote(notestore::Note note, NoteStoreClient::NoteCompletion completion,
                                    notestore::BodyFill fill) {
    if (!link_.isLoaded()) {
        std::weak_ptr<NoteServiceSession> weak = weak_from_this();
        // The lambda is mutable so that the note, completion and fill can be moved on into the
        // repeated call.
        whenLinkKnown([weak, note = std::move(note), completion = std::move(completion),
                       fill = std::move(fill)]() mutable {
            if (auto self = weak.lock()) {
                self->createNote(std::move(note), std::move(completion), std::move(fill));
            }
        });
        return;
    }
    if (!isAuthenticated()) {
        completion(notestore::Failure{notestore::Failure::Kind::User, notestore::Failure::kInvalidAuth, {}});
        return;
    }
    noteStore_->createNote(link()->noteStoreUrl, link()->token, std::move(note),
                           forgettingOnAuthFailure(std::move(completion)), std::move(fill));
}

} // namespace platform
