#pragma once
// The file host's client: links an account through the user's browser
// (OAuth 2 authorization code with PKCE, returning to a loopback listener on
// the configured port), keeps its tokens in the secret store, refreshes an
// expired access token once when a call answers 401, unlinks (revoking the
// token) and uploads files: small ones in one request, files above the
// session threshold in an upload session of chunks. Bodies are streamed from
// their file, never held whole. Every call gives up when it stands still
// past its time-out. Main thread only; completions run on the main loop.

#include "platform/net/HttpClient.h"
#include "platform/services/FileHostConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class LoopbackRedirectListener;
class WatchedRequest;

class FileHostClient : public std::enable_shared_from_this<FileHostClient> {
public:
    static constexpr const char* kSecretService = "Scribora file host";
    static constexpr const char* kSecretKey = "tokens";
    // A longer reply (token, revoke or upload) fails its call.
    static constexpr std::size_t kMaxReplyBytes = std::size_t(1) << 20;

    static std::shared_ptr<FileHostClient> create(FileHostConfig config);
    ~FileHostClient();
    FileHostClient(const FileHostClient&) = delete;
    FileHostClient& operator=(const FileHostClient&) = delete;

    const FileHostConfig& config() const { return config_; }

    // --- Linking
    // An account's tokens are kept.
    bool isLinked() const;
    enum class LinkStart { Started, NotConfigured, ListenerFailed };
    // Listens for the return and sends the browser to the sign-in page. When
    // no browser opens it, `browserUnavailable` gets the page's address later
    // and the listener still waits, so the user can open it by hand.
    LinkStart startLink(std::function<void(const std::string& url)> browserUnavailable = {});
    bool isLinking() const { return pending_.has_value(); }
    // The sign-in page of the running link.
    std::string authorizeUrl() const { return pending_ ? pending_->authorizeUrl : std::string(); }
    // Where the listener hands the browser's return (the application's
    // open-URL path); without one the client takes it itself.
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

    // --- Uploads
    struct UploadResult {
        bool succeeded = false;
        std::string remotePath; // as the service reports it
        std::string error;
    };
    using UploadCompletion = std::function<void(const UploadResult&)>;
    // Uploads the file at `localPath` to `remotePath` ("/Folder/name"), adding
    // a new file (renamed by the service when the name is taken).
    // `progressed` runs whenever bytes move.
    void upload(const std::string& remotePath, const std::string& localPath, UploadCompletion completion,
                std::function<void()> progressed = {});
    bool isUploading() const { return upload_ != nullptr; }
    // The running upload's completion never runs.
    void cancelUpload();

    // The JSON argument header's text: non-ASCII characters and DEL escaped
    // as \uXXXX, so the header stays ASCII.
    static std::string headerJson(const std::string& utf8Json);

private:
    explicit FileHostClient(FileHostConfig config);

    struct Tokens {
        std::string accessToken;
        std::string refreshToken;
    };
    struct PendingLink {
        std::string state;
        std::string verifier;
        std::string redirectUri;
        std::string authorizeUrl;
    };
    struct Upload;

    const std::optional<Tokens>& tokens() const;
    void storeTokens(Tokens tokens);
    void forgetTokens();
    void exchangeCode(const std::string& code, const std::string& redirectUri, const std::string& verifier,
                      std::function<void(bool linked)> settled);
    // Sends a call that needs the access token; a 401 refreshes the token
    // once and sends it again. An upload's call is sent again only while
    // that upload is still the running one.
    void sendAuthorized(std::function<HttpRequest(const std::string& token)> makeRequest, double timeout,
                        HttpClient::Completion completion, std::shared_ptr<Upload> upload,
                        bool retried = false);
    void refresh(std::function<void(bool refreshed)> done);
    // New tokens for the refresh token, or none.
    void renew(const std::string& refreshToken, std::function<void(std::optional<Tokens>)> done);
    void revoke(const std::string& accessToken, const std::string& refreshToken);
    void uploadStep();
    void finishUpload(UploadResult result);

    FileHostConfig config_;
    std::shared_ptr<HttpClient> http_;
    std::unique_ptr<LoopbackRedirectListener> listener_;
    std::function<void(const std::string&)> returnHandler_;
    std::optional<PendingLink> pending_;
    mutable bool tokensLoaded_ = false;
    mutable std::optional<Tokens> tokens_;
    std::shared_ptr<Upload> upload_;
    std::shared_ptr<WatchedRequest> running_; // the upload's request in flight
};

} // namespace platform
