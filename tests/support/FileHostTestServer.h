#pragma once
// A stand-in for the file host on 127.0.0.1 (a port the system picks),
// speaking the shapes of its API: the authorize page (redirecting to the
// loopback return with a code and the state, or with error=access_denied),
// the token endpoint (authorization code with PKCE, refresh), revoke, and
// uploads in one request or in an upload session. It records every upload
// (path, argument header, bytes) and can answer badly on demand: a 409
// conflict, a 5xx, a dropped connection, a stall until released, or an
// expired access token.

#include "platform/net/HttpServerThread.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_support {

class FileHostTestServer {
public:
    enum class UploadMode { Normal, Conflict, ServerError, DropConnection, Stall };

    struct UploadedFile {
        std::string path;      // the remote path from the argument header
        std::string argHeader; // the argument header as sent
        std::string bytes;     // empty when keepBytes is off
        std::uint64_t size = 0;
        bool viaSession = false;
    };

    FileHostTestServer();
    ~FileHostTestServer();

    std::string baseUrl() const;
    std::string authorizeUrl() const { return baseUrl() + "/oauth2/authorize"; }
    // The settings that point the application's file host here.
    std::map<std::string, std::string> settings(int redirectPort) const;

    void setDenyAuthorization(bool deny);
    void setUploadMode(UploadMode mode);
    // The access token in use stops working (the next call answers 401); a
    // refresh hands out a new one.
    void expireAccessToken();
    // Upload bodies are counted but not kept (large benchmarks).
    void setKeepBytes(bool keep);
    // Refreshes of the access token stall until this is set back to false,
    // then answer as usual.
    void setStallRefresh(bool stall);
    int stalledRefreshes() const;
    // Every JSON answer carries a padding field of `bytes` characters (0: none).
    void setReplyPadding(std::size_t bytes);
    // The next upload request answers 401 whatever its token.
    void rejectNextUpload();
    // The argument header of every upload request that got past the token check.
    std::vector<std::string> uploadArguments() const;
    // Lets every stalled upload answer (with a 500).
    void releaseStalls();
    // Blocks until `count` uploads have stalled; false when they have not
    // within 10 s (a test fails instead of hanging).
    [[nodiscard]] bool waitForStalls(int count);

    std::vector<UploadedFile> uploads() const;
    int tokenRequests(const std::string& grantType) const;
    int revokeRequests() const;
    int unauthorizedAnswers() const;
    // Every Authorization header seen by the upload and revoke endpoints.
    std::vector<std::string> authorizations() const;
    // The last authorize request's query parameters.
    std::map<std::string, std::string> lastAuthorizeQuery() const;
    // The token endpoint's last form fields.
    std::map<std::string, std::string> lastTokenForm() const;

    // Tokens the server has handed out and still accepts.
    std::string currentAccessToken() const;
    std::string currentRefreshToken() const;

private:
    struct Session {
        std::string bytes;
        std::uint64_t size = 0;
    };
    bool authorized(const std::string& header);

    std::unique_ptr<httplib::Server> server_;
    platform::HttpServerThread serving_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stallChanged_;
    bool deny_ = false;
    UploadMode mode_ = UploadMode::Normal;
    bool keepBytes_ = true;
    bool released_ = false;
    int stalled_ = 0;
    bool stallRefresh_ = false;
    int stalledRefreshes_ = 0;
    bool rejectNext_ = false;
    std::size_t padBytes_ = 0;
    std::vector<std::string> uploadArguments_;
    int nextNumber_ = 1;
    std::map<std::string, std::string> codes_; // code -> challenge
    std::map<std::string, std::string> codeRedirects_;
    std::string accessToken_;
    std::string refreshToken_;
    std::map<std::string, Session> sessions_;
    std::vector<UploadedFile> uploads_;
    std::map<std::string, int> tokenRequests_;
    int revokes_ = 0;
    int unauthorized_ = 0;
    std::vector<std::string> authorizations_;
    std::map<std::string, std::string> lastAuthorize_;
    std::map<std::string, std::string> lastTokenForm_;
};

// What a browser does with a URL: fetches it and follows redirects (into
// the application's loopback listener). Returns the final status, or -1.
long visitInBrowser(const std::string& url);

} // namespace testing_support
