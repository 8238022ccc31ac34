/*
 * Builds the account and the upload service that uses it; unlink cancels a running upload before
 * the account revokes its tokens.
 */
#include "platform/services/FileHostClient.h"

namespace platform {

std::shared_ptr<FileHostClient> FileHostClient::create(FileHostConfig config) {
    return std::shared_ptr<FileHostClient>(new FileHostClient(std::move(config)));
}

FileHostClient::FileHostClient(FileHostConfig config)
    : account_(FileHostAccount::create(std::move(config))), uploads_(FileHostUploads::create(account_)) {}

void FileHostClient::unlink() {
    uploads_->cancel();
    account_->unlink();
}

} // namespace platform
