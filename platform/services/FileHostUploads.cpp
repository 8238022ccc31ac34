/*
 * Runs one upload at a time as a chain of authorised calls. upload() records an Upload and calls
 * step(), which picks the endpoint from the file's size and progress and streams one slice of the
 * file. A good reply either advances the offset and calls step() again or ends in finish(). Every
 * retry and reply first checks that upload_ still holds the same Upload, so cancel() or a new
 * upload() silently drops the old chain. running_ holds the request in flight so that cancel() and
 * the destructor can stop it.
 */
#include "platform/services/FileHostUploads.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/net/WatchedRequest.h"
#include "platform/services/FileHostAccount.h"
#include "platform/services/FileHostReplies.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace platform {

namespace {

using UploadJson = nlohmann::ordered_json;

} // namespace

// Per-upload state shared with the reply callbacks; offset counts the bytes already sent into the
// session.
struct FileHostUploads::Upload {
    std::string remotePath;
    std::string localPath;
    std::uint64_t size = 0;
    Completion completion;
    std::function<void()> progressed;
    std::string sessionId; // once the session has started
    std::uint64_t offset = 0;
};

// Built only through a shared_ptr because step() relies on weak_from_this, which is empty for an
// object no shared_ptr owns.
std::shared_ptr<FileHostUploads> FileHostUploads::create(std::shared_ptr<FileHostAccount> account) {
    return std::shared_ptr<FileHostUploads>(new FileHostUploads(std::move(account)));
}

FileHostUploads::FileHostUploads(std::shared_ptr<FileHostAccount> account) : account_(std::move(account)) {}

FileHostUploads::~FileHostUploads() {
    if (running_) {
        running_->cancel();
    }
}

std::string FileHostUploads::headerJson(const std::string& utf8Json) {
    auto json = parseBoundedJson<UploadJson>(utf8Json);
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

void FileHostUploads::upload(const std::string& remotePath, const std::string& localPath,
                             Completion completion, std::function<void()> progressed) {
    // Stops any running upload first, so its completion never runs.
    cancel();
    std::error_code error;
    // The error_code overload does not throw; an unreadable file fails at once, and its completion
    // runs before upload() returns.
    const auto size = std::filesystem::file_size(localPath, error);
    auto upload = std::make_shared<Upload>();
    upload->remotePath = remotePath;
    upload->localPath = localPath;
    upload->size = error ? 0 : size;
    upload->completion = std::move(completion);
    upload->progressed = std::move(progressed);
    // Set before finish() so that finish() finds this upload and calls its completion.
    upload_ = upload;
    if (error) {
        finish({false, {}, "cannot read " + localPath});
        return;
    }
    step();
}

void FileHostUploads::step() {
    auto upload = upload_;
    if (!upload) {
        return;
    }
    const auto& config = account_->config();
    UploadJson commit;
    commit["path"] = upload->remotePath;
    commit["mode"] = "add";
    commit["autorename"] = true;
    commit["mute"] = false;

    std::string endpoint;
    UploadJson argument;
    std::uint64_t length = 0;
    enum class Step { Single, Start, Append, Finish } step;
    // With a 150 MiB threshold and 8 MiB chunks, a 200 MiB file goes as Start (bytes 0–8 MiB),
    // then Appends of 8 MiB until offset 192 MiB leaves exactly 8, which is not more than
    // chunkSize, so Finish sends the last 8 MiB together with the commit. A file of at most 150
    // MiB goes in one request from offset 0.
    if (upload->size <= config.sessionThreshold) {
        step = Step::Single;
        endpoint = "/2/files/upload";
        argument = commit;
        length = upload->size;
    } else if (upload->sessionId.empty()) {
        step = Step::Start;
        endpoint = "/2/files/upload_session/start";
        argument["close"] = false;
        // min only matters when chunkSize exceeds the file's size.
        length = std::min(config.chunkSize, upload->size);
    } else {
        UploadJson cursor;
        cursor["session_id"] = upload->sessionId;
        cursor["offset"] = upload->offset;
        const std::uint64_t left = upload->size - upload->offset;
        if (left > config.chunkSize) {
            step = Step::Append;
            endpoint = "/2/files/upload_session/append_v2";
            argument["cursor"] = cursor;
            argument["close"] = false;
            length = config.chunkSize;
        } else {
            step = Step::Finish;
            endpoint = "/2/files/upload_session/finish";
            argument["cursor"] = cursor;
            argument["commit"] = commit;
            length = left;
        }
    }
    const std::string url = config.contentHost + endpoint;
    const std::string header = headerJson(argument.dump());
    // The body is the file slice [offset, offset + length), read from disk rather than held in
    // memory.
    const HttpRequest::FilePart part{upload->localPath, upload->offset, length};
    const double timeout = config.uploadTimeout;
    std::weak_ptr<FileHostUploads> weak = weak_from_this();
    FileHostAccount::AuthorizedCall call;
    // makeRequest takes the token as an argument, so the account supplies the token at send time;
    // everything else is captured by value.
    call.makeRequest = [url, header, part, timeout](const std::string& token) {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Authorization", "Bearer " + token},
                           {"Content-Type", "application/octet-stream"},
                           {"Dropbox-API-Arg", header}};
        request.bodyFile = part;
        request.timeout = timeout;
        request.maxBodyBytes = FileHostAccount::kMaxReplyBytes;
        return request;
    };
    call.timeout = timeout;
    call.progressed = upload->progressed;
    // A call is sent again only while its upload is still the running one.
    call.stillWanted = [weak, upload] {
        auto self = weak.lock();
        return self && self->upload_ == upload;
    };
    // Records the request in flight so cancel() can stop it; a request sent for an upload that has
    // since been replaced is not recorded.
    call.sent = [weak, upload](const std::shared_ptr<WatchedRequest>& request) {
        if (auto self = weak.lock(); self && self->upload_ == upload) {
            self->running_ = request;
        }
    };
    // step and length are captured, so each reply is read for the call that was actually sent.
    account_->sendAuthorized(std::move(call), [weak, upload, step, length](const HttpResponse& response) {
        using file_host_reply::textField;
        auto self = weak.lock();
        if (!self || self->upload_ != upload) {
            return; // cancelled meanwhile
        }
        self->running_.reset();
        if (!response.succeeded()) {
            self->finish({false, {}, file_host_reply::failureText(response)});
            return;
        }
        auto json = file_host_reply::jsonBody(response);
        switch (step) {
        case Step::Start:
            // Start carried the first chunk, so after a session id arrives the offset equals that
            // chunk's length; a reply without a session id fails the upload.
            upload->sessionId = json ? textField(*json, "session_id") : std::string();
            if (upload->sessionId.empty()) {
                self->finish({false, {}, "the upload session did not start"});
                return;
            }
            upload->offset = length;
            self->step();
            return;
        case Step::Append:
            upload->offset += length;
            self->step();
            return;
        case Step::Single:
        case Step::Finish: {
            // The service's path_display is preferred because autorename may have changed the
            // name; the requested path is the fallback.
            std::string remote = json ? textField(*json, "path_display") : std::string();
            self->finish({true, remote.empty() ? upload->remotePath : remote, {}});
            return;
        }
        }
    });
}

// State is cleared before the completion runs, so a completion that starts another upload is not
// undone here.
void FileHostUploads::finish(Result result) {
    auto upload = std::move(upload_);
    upload_.reset();
    running_.reset();
    if (upload && upload->completion) {
        upload->completion(result);
    }
}

// Clearing upload_ makes every pending retry and reply of the old upload return early, without
// calling its completion.
void FileHostUploads::cancel() {
    upload_.reset();
    if (auto running = std::move(running_)) {
        running->cancel();
    }
}

} // namespace platform
