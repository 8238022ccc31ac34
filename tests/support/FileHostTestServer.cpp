/*
 * Runs a local HTTP server that imitates a file host's OAuth2 authorize, token and revoke
 * endpoints and its single and session upload endpoints, for tests. The constructor registers
 * every handler and starts serving on a port. Handlers, setters and accessors all share state
 * under `mutex_`. Tests steer the replies through the setters (deny, upload mode, expired token,
 * stalls, padding), and the accessors return copies of what was recorded. The flow runs from an
 * authorize redirect carrying a code, to a token exchange checked against the PKCE challenge, to
 * uploads that must carry the current bearer token. Stalled handlers wait on `stallChanged_` until
 * released, and the destructor releases them before stopping.
 */
#include "tests/support/FileHostTestServer.h"

#include "platform/net/FormEncoding.h"
#include "platform/net/HttpClient.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace testing_support {

namespace {

using Json = nlohmann::json;

// Later lookups use `operator[]`, so a missing field reads as an empty string. A repeated name
// keeps its first value, because `emplace` does not overwrite.
std::map<std::string, std::string> fields(const std::string& body) {
    std::map<std::string, std::string> out;
    for (auto& [name, value] : platform::parseFormEncoded(body)) {
        out.emplace(name, value);
    }
    return out;
}

// `padding` characters more in a field of their own, to pass a client's cap.
void answerJson(httplib::Response& res, std::size_t padding, int status, Json json) {
    // With a padding of 3, the JSON gains "padding":"ppp". With 0, no field is added.
    res.status = status;
    if (padding > 0) {
        json["padding"] = std::string(padding, 'p');
    }
    res.set_content(json.dump(), "application/json");
}

} // namespace

FileHostTestServer::FileHostTestServer() : server_(std::make_unique<httplib::Server>()) {
    auto& server = *server_;

    server.Get("/oauth2/authorize", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Cleared so that only the newest request's parameters are reported.
        lastAuthorize_.clear();
        for (const auto& [name, value] : req.params) {
            lastAuthorize_[name] = value;
        }
        const std::string redirect = req.get_param_value("redirect_uri");
        const std::string state = req.get_param_value("state");
        // Without a redirect target, or with any method other than S256, the reply is a bare 400
        // with no redirect. A missing state is echoed back empty.
        if (redirect.empty() || req.get_param_value("code_challenge_method") != "S256") {
            res.status = 400;
            return;
        }
        std::string target;
        if (deny_) {
            target = redirect + "?" + platform::formEncode({{"error", "access_denied"}, {"state", state}});
        } else {
            // `nextNumber_` is shared by codes, tokens, ids and sessions, so no two of them get
            // the same number.
            const std::string code = "code-" + std::to_string(nextNumber_++);
            // The challenge and redirect are kept so that the token exchange can check the
            // verifier and the redirect against them.
            codes_[code] = req.get_param_value("code_challenge");
            codeRedirects_[code] = redirect;
            target = redirect + "?" + platform::formEncode({{"code", code}, {"state", state}});
        }
        res.set_redirect(target);
    });

    server.Post("/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        auto form = fields(req.body);
        // Only refresh grants stall. `wait_for` releases the lock while it waits, so
        // `setStallRefresh(false)` can take the lock and wake it. After 30 seconds it goes on
        // regardless.
        if (form["grant_type"] == "refresh_token" && stallRefresh_) {
            ++stalledRefreshes_;
            stallChanged_.notify_all();
            stallChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return !stallRefresh_; });
        }
        // Recorded after any stall, so a stalled request's form appears only once it resumes.
        lastTokenForm_ = form;
        ++tokenRequests_[form["grant_type"]];
        if (form["grant_type"] == "authorization_code") {
            auto it = codes_.find(form["code"]);
            // The code must be known, base64url(SHA-256(verifier)) must equal the stored
            // challenge, and the redirect must match exactly.
            const bool good =
                it != codes_.end() &&
                platform::base64UrlEncode(platform::sha256(form["code_verifier"])) == it->second &&
                codeRedirects_[form["code"]] == form["redirect_uri"];
            if (!good) {
                answerJson(res, padBytes_, 400, {{"error", "invalid_grant"}});
                return;
            }
            // Erased so each code works once; reusing it gets invalid_grant.
            codes_.erase(it);
            accessToken_ = "access-" + std::to_string(nextNumber_++);
            refreshToken_ = "refresh-" + std::to_string(nextNumber_++);
            answerJson(res, padBytes_, 200,
                       {{"access_token", accessToken_},
                        {"token_type", "bearer"},
                        {"expires_in", 14400},
                        {"refresh_token", refreshToken_},
                        {"account_id", "dbid:test"}});
        } else if (form["grant_type"] == "refresh_token" && !refreshToken_.empty() &&
                   form["refresh_token"] == refreshToken_) {
            // A refresh issues a new access token only; the refresh token stays the same.
            accessToken_ = "access-" + std::to_string(nextNumber_++);
            answerJson(res, padBytes_, 200,
                       {{"access_token", accessToken_}, {"token_type", "bearer"}, {"expires_in", 14400}});
        } else {
            // Unknown grant types, wrong codes and refreshes after a revoke all land here.
            answerJson(res, padBytes_, 400, {{"error", "invalid_grant"}});
        }
    });

    server.Post("/2/auth/token/revoke", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Counted even when the revoke is refused.
        ++revokes_;
        if (!authorized(req.get_header_value("Authorization"))) {
            answerJson(res, padBytes_, 401, {{"error_summary", "expired_access_token/"}});
            return;
        }
        // Clearing both tokens makes later bearer headers and refresh grants fail.
        accessToken_.clear();
        refreshToken_.clear();
        res.set_content("null", "application/json");
    });

    // One handler serves all four upload paths and branches on `req.path`. It reads the body as a
    // stream through the content reader.
    auto upload = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) {
        std::string bytes;
        std::uint64_t size = 0;
        bool keep = true;
        {
            // The lock is held only to read the flag. Streaming the body without it keeps setters
            // and other requests from waiting on a slow upload.
            std::lock_guard lock(mutex_);
            keep = keepBytes_;
        }
        reader([&](const char* data, std::size_t length) {
            // The size is counted even when the bytes are discarded, so the totals stay true.
            size += length;
            if (keep) {
                bytes.append(data, length);
            }
            return true;
        });
        std::unique_lock lock(mutex_);
        const std::string arg = req.get_header_value("Dropbox-API-Arg");
        // Because of short-circuiting, an unauthorized request leaves `rejectNext_` set. Only an
        // authorized upload consumes it.
        if (!authorized(req.get_header_value("Authorization")) || std::exchange(rejectNext_, false)) {
            answerJson(res, padBytes_, 401, {{"error_summary", "expired_access_token/"}});
            return;
        }
        // Recorded only for authorized uploads, before the content-type check.
        uploadArguments_.push_back(arg);
        if (req.get_header_value("Content-Type") != "application/octet-stream") {
            answerJson(res, padBytes_, 400, {{"error_summary", "bad content type"}});
            return;
        }
        // The mode applies to every upload path, including session start and append.
        switch (mode_) {
        case UploadMode::Conflict:
            answerJson(res, padBytes_, 409, {{"error_summary", "path/conflict/file/"}});
            return;
        case UploadMode::ServerError:
            answerJson(res, padBytes_, 503, {{"error_summary", "unavailable"}});
            return;
        case UploadMode::DropConnection:
            // A reply that announces a body and never sends it: the client
            // sees the connection end under it.
            res.set_content_provider(100, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        case UploadMode::Stall:
            // Nothing in this file sets `released_` back to false, so after `releaseStalls` later
            // stalled uploads answer 500 at once.
            ++stalled_;
            stallChanged_.notify_all();
            stallChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
            res.status = 500;
            return;
        case UploadMode::Normal:
            break;
        }
        // Parsing does not throw; malformed JSON yields a discarded value.
        const Json argument = Json::parse(arg, nullptr, false);
        if (argument.is_discarded()) {
            answerJson(res, padBytes_, 400, {{"error_summary", "bad argument"}});
            return;
        }
        auto finishFile = [&](const std::string& path, std::string content, std::uint64_t total,
                              bool viaSession) {
            uploads_.push_back({path, arg, std::move(content), total, viaSession});
            // With no slash, `rfind` gives npos, and npos + 1 wraps to 0, so the name is the whole
            // path.
            const auto slash = path.rfind('/');
            answerJson(res, padBytes_, 200,
                       {{"name", path.substr(slash + 1)},
                        {"path_display", path},
                        {"id", "id:" + std::to_string(nextNumber_++)},
                        {"size", total}});
        };
        if (req.path == "/2/files/upload") {
            finishFile(argument.value("path", ""), std::move(bytes), size, false);
            return;
        }
        if (req.path == "/2/files/upload_session/start") {
            const std::string id = "session-" + std::to_string(nextNumber_++);
            // The start chunk opens the session; its size is the offset the next cursor must give.
            sessions_[id] = {std::move(bytes), size};
            answerJson(res, padBytes_, 200, {{"session_id", id}});
            return;
        }
        const Json cursor = argument.value("cursor", Json::object());
        auto it = sessions_.find(cursor.value("session_id", ""));
        // After a start with 100 bytes, an append at offset 100 is accepted, while offset 0 or an
        // unknown session gets a 409 incorrect_offset.
        if (it == sessions_.end() || cursor.value("offset", std::uint64_t(0)) != it->second.size) {
            answerJson(res, padBytes_, 409, {{"error_summary", "incorrect_offset/"}});
            return;
        }
        it->second.bytes += bytes;
        it->second.size += size;
        // An append only extends the session; any other path reaching here is a finish.
        if (req.path == "/2/files/upload_session/append_v2") {
            res.set_content("null", "application/json");
            return;
        }
        // The session is removed on finish and its bytes are recorded under `commit.path`, marked
        // as sent through a session.
        Session done = std::move(it->second);
        sessions_.erase(it);
        finishFile(argument.value("commit", Json::object()).value("path", ""), std::move(done.bytes),
                   done.size, true);
    };
    for (const char* path : {"/2/files/upload", "/2/files/upload_session/start",
                             "/2/files/upload_session/append_v2", "/2/files/upload_session/finish"}) {
        server.Post(path, upload);
    }

    // `port_` is the port the server actually listens on, which `baseUrl` reports.
    port_ = serving_.start(*server_);
}

FileHostTestServer::~FileHostTestServer() {
    // Stalled handlers are woken first; otherwise stopping would wait on handlers blocked for up
    // to 30 seconds.
    releaseStalls();
    setStallRefresh(false);
    serving_.stop();
}

// Callers already hold `mutex_`. Every header is recorded and each failure counted; with no access
// token, nothing matches.
bool FileHostTestServer::authorized(const std::string& header) {
    authorizations_.push_back(header);
    const bool good = !accessToken_.empty() && header == "Bearer " + accessToken_;
    if (!good) {
        ++unauthorized_;
    }
    return good;
}

std::string FileHostTestServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::map<std::string, std::string> FileHostTestServer::settings(int redirectPort) const {
    // Both the API and content hosts point at this server, so every request in the flow comes
    // here.
    return {{"fileHostAppKey", "testappkey00001"},    {"fileHostAppSecret", "testappsecret01"},
            {"fileHostAuthorizeUrl", authorizeUrl()}, {"fileHostApiHost", baseUrl()},
            {"fileHostContentHost", baseUrl()},       {"fileHostRedirectPort", std::to_string(redirectPort)}};
}

void FileHostTestServer::setDenyAuthorization(bool deny) {
    std::lock_guard lock(mutex_);
    deny_ = deny;
}

void FileHostTestServer::setUploadMode(UploadMode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

void FileHostTestServer::expireAccessToken() {
    std::lock_guard lock(mutex_);
    // Prefixing makes earlier bearer headers stop matching, while the refresh token stays valid.
    accessToken_ = "expired-" + accessToken_;
}

void FileHostTestServer::setKeepBytes(bool keep) {
    std::lock_guard lock(mutex_);
    keepBytes_ = keep;
}

void FileHostTestServer::setStallRefresh(bool stall) {
    std::lock_guard lock(mutex_);
    stallRefresh_ = stall;
    stallChanged_.notify_all();
}

void FileHostTestServer::setReplyPadding(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    padBytes_ = bytes;
}

int FileHostTestServer::stalledRefreshes() const {
    std::lock_guard lock(mutex_);
    return stalledRefreshes_;
}

void FileHostTestServer::rejectNextUpload() {
    std::lock_guard lock(mutex_);
    rejectNext_ = true;
}

std::vector<std::string> FileHostTestServer::uploadArguments() const {
    std::lock_guard lock(mutex_);
    return uploadArguments_;
}

void FileHostTestServer::releaseStalls() {
    std::lock_guard lock(mutex_);
    released_ = true;
    stallChanged_.notify_all();
}

bool FileHostTestServer::waitForStalls(int count) {
    std::unique_lock lock(mutex_);
    // Gives false if fewer than `count` uploads have stalled within 10 seconds.
    return stallChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return stalled_ >= count; });
}

std::vector<FileHostTestServer::UploadedFile> FileHostTestServer::uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

int FileHostTestServer::tokenRequests(const std::string& grantType) const {
    std::lock_guard lock(mutex_);
    auto it = tokenRequests_.find(grantType);
    return it == tokenRequests_.end() ? 0 : it->second;
}

int FileHostTestServer::revokeRequests() const {
    std::lock_guard lock(mutex_);
    return revokes_;
}

int FileHostTestServer::unauthorizedAnswers() const {
    std::lock_guard lock(mutex_);
    return unauthorized_;
}

std::vector<std::string> FileHostTestServer::authorizations() const {
    std::lock_guard lock(mutex_);
    return authorizations_;
}

std::map<std::string, std::string> FileHostTestServer::lastAuthorizeQuery() const {
    std::lock_guard lock(mutex_);
    return lastAuthorize_;
}

std::map<std::string, std::string> FileHostTestServer::lastTokenForm() const {
    std::lock_guard lock(mutex_);
    return lastTokenForm_;
}

std::string FileHostTestServer::currentAccessToken() const {
    std::lock_guard lock(mutex_);
    return accessToken_;
}

std::string FileHostTestServer::currentRefreshToken() const {
    std::lock_guard lock(mutex_);
    return refreshToken_;
}

long visitInBrowser(const std::string& url) {
    platform::HttpRequest request;
    request.url = url;
    request.timeout = 10;
    const auto response = platform::HttpClient::sendSynchronously(request);
    // -1 stands for a request that never completed, as opposed to any HTTP status.
    return response.completed ? response.status : -1;
}

} // namespace testing_support
