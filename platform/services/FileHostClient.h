#pragma once
// The file host's client as the application uses it: the account link
// (FileHostAccount: sign-in in the browser, tokens, authorised calls) and
// the uploads made with it (FileHostUploads). Unlinking also drops a
// running upload. Main thread only; completions run on the main loop.

#include "platform/services/FileHostAccount.h"
#include "platform/services/FileHostUploads.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class FileHostClient {
public:
    static constexpr const char* kSecretService = FileHostAccount::kSecretService;
    static constexpr const char* kSecretKey = FileHostAccount::kSecretKey;
    static constexpr std::size_t kMaxReplyBytes = FileHostAccount::kMaxReplyBytes;

    static std::shared_ptr<FileHostClient> create(FileHostConfig config);
    FileHostClient(const FileHostClient&) = delete;
    FileHostClient& operator=(const FileHostClient&) = delete;

    const FileHostConfig& config() const { return account_->config(); }

    // --- Linking (see FileHostAccount)
    using LinkStart = FileHostAccount::LinkStart;
    bool isLinked() const { return account_->isLinked(); }
    bool isLinkKnown() const { return account_->isLinkKnown(); }
    void whenLinkKnown(std::function<void()> then) const { account_->whenLinkKnown(std::move(then)); }
    LinkStart startLink(std::function<void(const std::string& url)> browserUnavailable = {}) {
        return account_->startLink(std::move(browserUnavailable));
    }
    bool isLinking() const { return account_->isLinking(); }
    std::string authorizeUrl() const { return account_->authorizeUrl(); }
    void setReturnHandler(std::function<void(const std::string& url)> handler) {
        account_->setReturnHandler(std::move(handler));
    }
    bool handleOpenURL(const std::string& url, std::function<void(bool linked)> settled) {
        return account_->handleOpenURL(url, std::move(settled));
    }
    void unlink();

    // --- Uploads (see FileHostUploads)
    using UploadResult = FileHostUploads::Result;
    using UploadCompletion = FileHostUploads::Completion;
    void upload(const std::string& remotePath, const std::string& localPath, UploadCompletion completion,
                std::function<void()> progressed = {}) {
        uploads_->upload(remotePath, localPath, std::move(completion), std::move(progressed));
    }
    bool isUploading() const { return uploads_->isUploading(); }
    void cancelUpload() { uploads_->cancel(); }

private:
    explicit FileHostClient(FileHostConfig config);

    std::shared_ptr<FileHostAccount> account_;
    std::shared_ptr<FileHostUploads> uploads_;
};

} // namespace platform
