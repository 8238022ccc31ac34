#pragma once
// The user's link to the note service. Signing in is OAuth 1.0a in the
// user's browser: a request token from <host>/oauth, the browser sent to
// <host>/OAuth.action, the service's return taken on a loopback listener
// (with a state of our own, and the request token checked), then the access
// token, whose reply also names the account's note store URL. The token and
// that URL are kept in the secret store, so the link outlives the run.
//
// The note store calls go out with the kept token; a reply saying the token
// is no longer valid forgets it, so the next share asks for a sign-in again.
// The link comes from the keyring off the main thread; note store calls wait
// for it. Main thread only.

#include "platform/net/HttpClient.h"
#include "platform/security/CachedSecret.h"
#include "platform/services/BrowserSignIn.h"
#include "platform/services/NoteStoreClient.h"
#include "platform/services/OAuth1Signer.h"
#include "platform/services/StoredSessions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class NoteServiceSession : public std::enable_shared_from_this<NoteServiceSession> {
public:
    // The settings of settings.json (see settings.example.json).
    struct Configuration {
        std::string host; // a URL, or a bare host name for HTTPS
        std::string consumerKey;
        std::string consumerSecret;
        int redirectPort = 0;    // 0: any free port
        double callTimeout = 20; // seconds a note store call may take
        static Configuration fromSettings();
        bool isUsable() const { return !host.empty() && !consumerKey.empty() && !consumerSecret.empty(); }
    };

    enum class LoginResult {
        Authenticated,
        NotAuthenticated, // the user turned the sign-in down, or a newer one replaced it
        Failed,
        NotConfigured, // the settings name no usable host and keys; nothing was asked
    };
    using LoginCompletion = std::function<void(LoginResult)>;

    static constexpr const char* kSecretService = "Scribora Evernote";
    static constexpr const char* kSecretKey = "session";
    static constexpr const char* kReturnPath = "/evernote/return";

    static std::shared_ptr<NoteServiceSession> create(Configuration configuration);
    ~NoteServiceSession();

    // False until the kept link has come from the keyring (asking starts
    // that read).
    bool isAuthenticated() const;
    // Runs `then` once the kept link is known: at once, or on the main loop
    // when the keyring has answered or did not in time (no link then).
    void whenLinkKnown(std::function<void()> then) const;
    bool isLinkKnown() const { return link_.isLoaded(); }
    // Starts a sign-in; its completion runs once, on the main loop. When no
    // browser can be started, `browserUnavailable` gets the address to open
    // by hand and the sign-in goes on waiting for the return (without the
    // handler it fails).
    void authenticate(LoginCompletion completion,
                      std::function<void(const std::string& url)> browserUnavailable = {});
    bool isAuthenticating() const { return loginCompletion_ != nullptr; }
    // Forgets the kept link and drops a sign-in that runs.
    void logout();

    // Each ends in its completion within the call time-out; without a link
    // they fail at once with the service's invalid-authentication code.
    void listNotebooks(NoteStoreClient::NotebooksCompletion completion);
    void createNote(notestore::Note note, NoteStoreClient::NoteCompletion completion,
                    notestore::BodyFill fill = {});
    bool hasCallsRunning() const { return noteStore_->pendingCalls() > 0; }
    // Runs on the main loop whenever a note store call's bytes are seen moving.
    void setCallProgressed(std::function<void()> progressed) {
        noteStore_->setProgressed(std::move(progressed));
    }

    const Configuration& configuration() const { return configuration_; }

private:
    using Link = NoteServiceLink;

    explicit NoteServiceSession(Configuration configuration);
    const std::optional<Link>& link() const { return link_.value(); }
    void storeLink(Link link);
    bool isAcceptableNoteStoreUrl(const std::string& url) const;
    template <typename Result>
    std::function<void(Result)> forgettingOnAuthFailure(std::function<void(Result)> completion);

    std::string baseUrl() const;
    HttpRequest signedGet(const std::string& path, FormFields parameters, const std::string& token,
                          const std::string& tokenSecret) const;
    void requestTemporaryToken(std::uint64_t attempt, const std::string& callback);
    void didReturn(std::uint64_t attempt, const std::string& url);
    void requestAccessToken(std::uint64_t attempt, const std::string& verifier);
    void finishLogin(std::uint64_t attempt, LoginResult result);

    Configuration configuration_;
    HttpClient http_{1};
    std::shared_ptr<NoteStoreClient> noteStore_;
    BrowserSignIn signIn_{"NoteServiceSession"};
    CachedSecret<Link> link_;
    LoginCompletion loginCompletion_;
    std::function<void(const std::string&)> browserUnavailable_;
    std::uint64_t attempt_ = 0;
    std::string requestToken_;
    std::string requestTokenSecret_;
};

} // namespace platform
