#include "platform/services/FileHostClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/WatchedRequest.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"
#include "platform/security/SecretStore.h"
#include "platform/services/FileHostReplies.h"
#include "platform/services/LoopbackRedirectListener.h"
#include "platform/services/UrlOpener.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;
using file_host_reply::failureText;
using file_host_reply::jsonBody;
using file_host_reply::textField;

std::optional<std::string> randomToken(std::size_t bytes) {
    auto random = secureRandomBytes(bytes);
    return random ? std::optional(base64UrlEncode(*random)) : std::nullopt;
}

HttpRequest formPost(const std::string& url, const FormFields& items, double timeout) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    const auto body = formEncode(items);
    request.body.assign(body.begin(), body.end());
    request.timeout = timeout;
    request.maxBodyBytes = FileHostClient::kMaxReplyBytes;
    return request;
}

std::optional<std::string> queryValue(std::string_view url, std::string_view name) {
    return formValue(parseFormEncoded(queryOfUrl(url)), name);
}

} // namespace

struct FileHostClient::Upload {
    std::string remotePath;
    std::string localPath;
    std::uint64_t size = 0;
    UploadCompletion completion;
    std::function<void()> progressed;
    std::string sessionId; // once the session has started
    std::uint64_t offset = 0;
};

std::shared_ptr<FileHostClient> FileHostClient::create(FileHostConfig config) {
    return std::shared_ptr<FileHostClient>(new FileHostClient(std::move(config)));
}

FileHostClient::FileHostClient(FileHostConfig config)
    : config_(std::move(config)), http_(std::make_shared<HttpClient>()),
      listener_(std::make_unique<LoopbackRedirectListener>()) {}

FileHostClient::~FileHostClient() {
    if (running_) {
        running_->cancel();
    }
}

// --- Tokens

const std::optional<FileHostClient::Tokens>& FileHostClient::tokens() const {
    if (!tokensLoaded_) {
        tokensLoaded_ = true;
        if (auto stored = SecretStore::shared().read(kSecretService, kSecretKey)) {
            auto json = Json::parse(*stored, nullptr, false);
            if (json.is_object() && !textField(json, "access_token").empty()) {
                tokens_ = Tokens{textField(json, "access_token"), textField(json, "refresh_token")};
            }
        }
    }
    return tokens_;
}

void FileHostClient::storeTokens(Tokens tokens) {
    Json json;
    json["access_token"] = tokens.accessToken;
    json["refresh_token"] = tokens.refreshToken;
    if (!SecretStore::shared().write(kSecretService, kSecretKey, json.dump())) {
        log("FileHostClient: the account's tokens could not be stored; the link lasts until the application "
            "quits");
    }
    tokensLoaded_ = true;
    tokens_ = std::move(tokens);
}

void FileHostClient::forgetTokens() {
    SecretStore::shared().remove(kSecretService, kSecretKey);
    tokensLoaded_ = true;
    tokens_.reset();
}

bool FileHostClient::isLinked() const {
    return tokens().has_value();
}

// --- Linking

FileHostClient::LinkStart
FileHostClient::startLink(std::function<void(const std::string& url)> browserUnavailable) {
    if (!config_.isComplete()) {
        log("FileHostClient: the file host is not set up (settings fileHostAppKey, fileHostAuthorizeUrl, "
            "fileHostApiHost, fileHostContentHost, fileHostAccessRoot)");
        return LinkStart::NotConfigured;
    }
    auto state = randomToken(24);
    auto verifier = randomToken(48);
    if (!state || !verifier) {
        log("FileHostClient: no random bytes for the sign-in");
        return LinkStart::ListenerFailed;
    }
    pending_.reset();
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    const bool listening = listener_->start(config_.redirectPort, {config_.redirectPath, "state", *state},
                                            [weak](const std::string& url) {
                                                auto self = weak.lock();
                                                if (!self) {
                                                    return;
                                                }
                                                if (self->returnHandler_) {
                                                    auto handler = self->returnHandler_;
                                                    handler(url);
                                                } else {
                                                    self->handleOpenURL(url, {});
                                                }
                                            });
    if (!listening) {
        return LinkStart::ListenerFailed;
    }
    PendingLink link;
    link.state = *state;
    link.verifier = *verifier;
    link.redirectUri = listener_->redirectUri();
    const auto challenge = base64UrlEncode(sha256(*verifier));
    link.authorizeUrl = config_.authorizeUrl +
                        (config_.authorizeUrl.find('?') == std::string::npos ? "?" : "&") +
                        formEncode({{"client_id", config_.appKey},
                                    {"response_type", "code"},
                                    {"redirect_uri", link.redirectUri},
                                    {"state", link.state},
                                    {"code_challenge", challenge},
                                    {"code_challenge_method", "S256"},
                                    {"token_access_type", "offline"}});
    pending_ = std::move(link);
    UrlOpener::shared().open(
        pending_->authorizeUrl,
        [weak, state = pending_->state, browserUnavailable = std::move(browserUnavailable)](bool opened) {
            auto self = weak.lock();
            if (opened || !self || !self->pending_ || self->pending_->state != state) {
                return;
            }
            log("FileHostClient: no browser could be started for the sign-in");
            if (browserUnavailable) {
                browserUnavailable(self->pending_->authorizeUrl);
            }
        });
    return LinkStart::Started;
}

bool FileHostClient::handleOpenURL(const std::string& url, std::function<void(bool linked)> settled) {
    if (!pending_) {
        return false;
    }
    const auto& redirect = pending_->redirectUri;
    const bool ours = url.compare(0, redirect.size(), redirect) == 0 &&
                      (url.size() == redirect.size() || url[redirect.size()] == '?');
    const auto state = queryValue(url, "state");
    if (!ours || !state || !constantTimeTextEquals(*state, pending_->state)) {
        return false;
    }
    const PendingLink link = std::move(*pending_);
    pending_.reset();
    listener_->stop();

    if (auto code = queryValue(url, "code"); code && !code->empty()) {
        exchangeCode(*code, link.redirectUri, link.verifier, std::move(settled));
        return true;
    }
    log("FileHostClient: the sign-in ended without a link (" + queryValue(url, "error").value_or("no code") +
        ")");
    if (settled) {
        std::weak_ptr<FileHostClient> weak = weak_from_this();
        RunLoop::main().post([weak, settled = std::move(settled)] {
            if (auto self = weak.lock()) {
                settled(self->isLinked());
            }
        });
    }
    return true;
}

void FileHostClient::exchangeCode(const std::string& code, const std::string& redirectUri,
                                  const std::string& verifier, std::function<void(bool linked)> settled) {
    FormFields form = {{"code", code},
                       {"grant_type", "authorization_code"},
                       {"client_id", config_.appKey},
                       {"redirect_uri", redirectUri},
                       {"code_verifier", verifier}};
    if (!config_.appSecret.empty()) {
        form.emplace_back("client_secret", config_.appSecret);
    }
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    WatchedRequest::send(
        http_, formPost(config_.apiHost + "/oauth2/token", form, config_.requestTimeout),
        config_.requestTimeout, [weak, settled = std::move(settled)](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto json = response.succeeded() ? jsonBody(response) : std::nullopt;
            if (json && !textField(*json, "access_token").empty()) {
                self->storeTokens({textField(*json, "access_token"), textField(*json, "refresh_token")});
            } else {
                log("FileHostClient: the sign-in code was not accepted: " + failureText(response));
            }
            if (settled) {
                settled(self->isLinked());
            }
        });
}

void FileHostClient::unlink() {
    pending_.reset();
    listener_->stop();
    cancelUpload();
    const auto current = tokens();
    if (!current) {
        return;
    }
    forgetTokens();
    revoke(current->accessToken, current->refreshToken);
}

// Revoking the access token ends its grant at the service, refresh token
// included; an expired one is renewed first so that the grant still ends.
void FileHostClient::revoke(const std::string& accessToken, const std::string& refreshToken) {
    HttpRequest request;
    request.method = "POST";
    request.url = config_.apiHost + "/2/auth/token/revoke";
    request.headers = {{"Authorization", "Bearer " + accessToken}};
    request.timeout = config_.requestTimeout;
    request.maxBodyBytes = kMaxReplyBytes;
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    WatchedRequest::send(
        http_, std::move(request), config_.requestTimeout,
        [weak, refreshToken](const HttpResponse& response) {
            auto self = weak.lock();
            if (self && response.completed && response.status == 401 && !refreshToken.empty()) {
                self->renew(refreshToken, [weak](std::optional<Tokens> renewed) {
                    if (auto self = weak.lock(); self && renewed) {
                        self->revoke(renewed->accessToken, {});
                    }
                });
                return;
            }
            if (!response.succeeded()) {
                log("FileHostClient: the token could not be revoked: " + failureText(response));
            }
        });
}

// --- Calls with the access token

void FileHostClient::sendAuthorized(std::function<HttpRequest(const std::string& token)> makeRequest,
                                    double timeout, HttpClient::Completion completion,
                                    std::shared_ptr<Upload> upload, bool retried) {
    const auto& current = tokens();
    if (!current) {
        HttpResponse response;
        response.error = "not linked";
        completion(response);
        return;
    }
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    std::function<void()> progressed = upload ? upload->progressed : nullptr;
    auto watched = WatchedRequest::send(
        http_, makeRequest(current->accessToken), timeout,
        [weak, makeRequest, timeout, completion, upload, retried](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (response.completed && response.status == 401 && !retried) {
                self->refresh([weak, makeRequest, timeout, completion, upload, response](bool refreshed) {
                    auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    // The upload was cancelled or replaced while the token was renewed.
                    if (upload && self->upload_ != upload) {
                        return;
                    }
                    if (refreshed) {
                        self->sendAuthorized(makeRequest, timeout, completion, upload, true);
                    } else {
                        completion(response);
                    }
                });
                return;
            }
            completion(response);
        },
        std::move(progressed));
    if (upload && upload == upload_) {
        running_ = watched;
    }
}

void FileHostClient::refresh(std::function<void(bool refreshed)> done) {
    const auto& current = tokens();
    if (!current || current->refreshToken.empty()) {
        done(false);
        return;
    }
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    const std::string refreshToken = current->refreshToken;
    renew(refreshToken, [weak, refreshToken, done = std::move(done)](std::optional<Tokens> renewed) {
        auto self = weak.lock();
        // An unlink meanwhile wins over the renewal.
        if (!self || !self->tokens() || self->tokens()->refreshToken != refreshToken) {
            done(false);
            return;
        }
        if (!renewed) {
            done(false);
            return;
        }
        self->storeTokens(std::move(*renewed));
        done(true);
    });
}

void FileHostClient::renew(const std::string& refreshToken, std::function<void(std::optional<Tokens>)> done) {
    FormFields form = {
        {"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", config_.appKey}};
    if (!config_.appSecret.empty()) {
        form.emplace_back("client_secret", config_.appSecret);
    }
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    WatchedRequest::send(
        http_, formPost(config_.apiHost + "/oauth2/token", form, config_.requestTimeout),
        config_.requestTimeout, [weak, refreshToken, done = std::move(done)](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto json = response.succeeded() ? jsonBody(response) : std::nullopt;
            if (json && !textField(*json, "access_token").empty()) {
                const auto next = textField(*json, "refresh_token");
                done(Tokens{textField(*json, "access_token"), next.empty() ? refreshToken : next});
                return;
            }
            log("FileHostClient: the access token could not be renewed: " + failureText(response));
            if (response.completed && (response.status == 400 || response.status == 401) && self->tokens() &&
                self->tokens()->refreshToken == refreshToken) {
                // The service no longer knows the grant: the link is gone.
                self->forgetTokens();
            }
            done(std::nullopt);
        });
}

// --- Uploads

std::string FileHostClient::headerJson(const std::string& utf8Json) {
    auto json = Json::parse(utf8Json, nullptr, false);
    std::string text = json.is_discarded() ? std::string() : json.dump(-1, ' ', true);
    std::string out;
    for (char c : text) {
        if (c == '\x7f') {
            out += "\\u007f";
        } else {
            out += c;
        }
    }
    return out;
}

void FileHostClient::upload(const std::string& remotePath, const std::string& localPath,
                            UploadCompletion completion, std::function<void()> progressed) {
    cancelUpload();
    std::error_code error;
    const auto size = std::filesystem::file_size(localPath, error);
    auto upload = std::make_shared<Upload>();
    upload->remotePath = remotePath;
    upload->localPath = localPath;
    upload->size = error ? 0 : size;
    upload->completion = std::move(completion);
    upload->progressed = std::move(progressed);
    upload_ = upload;
    if (error) {
        finishUpload({false, {}, "cannot read " + localPath});
        return;
    }
    uploadStep();
}

void FileHostClient::uploadStep() {
    auto upload = upload_;
    if (!upload) {
        return;
    }
    Json commit;
    commit["path"] = upload->remotePath;
    commit["mode"] = "add";
    commit["autorename"] = true;
    commit["mute"] = false;

    std::string endpoint;
    Json argument;
    std::uint64_t length = 0;
    enum class Step { Single, Start, Append, Finish } step;
    if (upload->size <= config_.sessionThreshold) {
        step = Step::Single;
        endpoint = "/2/files/upload";
        argument = commit;
        length = upload->size;
    } else if (upload->sessionId.empty()) {
        step = Step::Start;
        endpoint = "/2/files/upload_session/start";
        argument["close"] = false;
        length = std::min(config_.chunkSize, upload->size);
    } else {
        Json cursor;
        cursor["session_id"] = upload->sessionId;
        cursor["offset"] = upload->offset;
        const std::uint64_t left = upload->size - upload->offset;
        if (left > config_.chunkSize) {
            step = Step::Append;
            endpoint = "/2/files/upload_session/append_v2";
            argument["cursor"] = cursor;
            argument["close"] = false;
            length = config_.chunkSize;
        } else {
            step = Step::Finish;
            endpoint = "/2/files/upload_session/finish";
            argument["cursor"] = cursor;
            argument["commit"] = commit;
            length = left;
        }
    }
    const std::string url = config_.contentHost + endpoint;
    const std::string header = headerJson(argument.dump());
    const HttpRequest::FilePart part{upload->localPath, upload->offset, length};
    const double timeout = config_.uploadTimeout;
    auto makeRequest = [url, header, part, timeout](const std::string& token) {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Authorization", "Bearer " + token},
                           {"Content-Type", "application/octet-stream"},
                           {"Dropbox-API-Arg", header}};
        request.bodyFile = part;
        request.timeout = timeout;
        request.maxBodyBytes = kMaxReplyBytes;
        return request;
    };
    std::weak_ptr<FileHostClient> weak = weak_from_this();
    sendAuthorized(
        makeRequest, timeout,
        [weak, upload, step, length](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self || self->upload_ != upload) {
                return; // cancelled meanwhile
            }
            self->running_.reset();
            if (!response.succeeded()) {
                self->finishUpload({false, {}, failureText(response)});
                return;
            }
            auto json = jsonBody(response);
            switch (step) {
            case Step::Start:
                upload->sessionId = json ? textField(*json, "session_id") : std::string();
                if (upload->sessionId.empty()) {
                    self->finishUpload({false, {}, "the upload session did not start"});
                    return;
                }
                upload->offset = length;
                self->uploadStep();
                return;
            case Step::Append:
                upload->offset += length;
                self->uploadStep();
                return;
            case Step::Single:
            case Step::Finish: {
                std::string remote = json ? textField(*json, "path_display") : std::string();
                self->finishUpload({true, remote.empty() ? upload->remotePath : remote, {}});
                return;
            }
            }
        },
        upload);
}

void FileHostClient::finishUpload(UploadResult result) {
    auto upload = std::move(upload_);
    upload_.reset();
    running_.reset();
    if (upload && upload->completion) {
        upload->completion(result);
    }
}

void FileHostClient::cancelUpload() {
    upload_.reset();
    if (auto running = std::move(running_)) {
        running->cancel();
    }
}

} // namespace platform
