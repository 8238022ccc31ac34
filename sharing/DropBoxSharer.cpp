#include "sharing/DropBoxSharer.h"
#include "sharing/ProcessingManager.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/FileHostClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UrlCopyAlert.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingFileNames.h"

#include <filesystem>

namespace scribora {

namespace {} // namespace

namespace {
std::shared_ptr<DropBoxSharer>& sharedSlot() {
    static auto* shared = new std::shared_ptr<DropBoxSharer>();
    return *shared;
}
} // namespace

const std::shared_ptr<DropBoxSharer>& DropBoxSharer::sharedDropBoxSharer() {
    auto& shared = sharedSlot();
    if (!shared) {
        shared = std::make_shared<DropBoxSharer>(
            platform::FileHostClient::create(platform::FileHostConfig::fromSettings()));
    }
    return shared;
}

void DropBoxSharer::setSharedDropBoxSharer(std::shared_ptr<DropBoxSharer> sharer) {
    sharedSlot() = std::move(sharer);
}

DropBoxSharer::DropBoxSharer(std::shared_ptr<platform::FileHostClient> client)
    : ServiceSharer("DropBox"), client_(std::move(client)) {}

bool DropBoxSharer::isAuthorized() const {
    return client_->isLinked();
}

void DropBoxSharer::loginFromViewController(const std::shared_ptr<platform::View>&) {
    if (isAuthorized()) {
        return;
    }
    switch (client_->startLink([](const std::string& url) { platform::UrlCopyAlert::show(url); })) {
    case platform::FileHostClient::LinkStart::Started:
        return;
    case platform::FileHostClient::LinkStart::NotConfigured:
        showMessage(kNotSetUpMessage);
        return;
    case platform::FileHostClient::LinkStart::ListenerFailed:
        showMessage(platform::stringWithFormat(kCannotListenMessage, client_->config().redirectPort));
        return;
    }
}

void DropBoxSharer::showMessage(const std::string& message) {
    platform::View::create<platform::AlertView>("", message, std::string("OK"))->show();
}

void DropBoxSharer::logout() {
    if (isAuthorized()) {
        client_->unlink();
    }
}

bool DropBoxSharer::handleOpenURL(const std::string& url, std::function<void(bool linked)> settled) {
    return client_->handleOpenURL(url, std::move(settled));
}

double DropBoxSharer::answerTimeout() const {
    const auto& config = client_->config();
    return config.uploadTimeout + config.requestTimeout + 10;
}

std::optional<std::string> DropBoxSharer::remotePath(const std::optional<std::string>& title,
                                                     const std::string& name) {
    if (!SharingFileNames::isPlainFileName(name)) {
        return std::nullopt;
    }
    return std::string(kRootFolder) + "/" + SharingFileNames::safeTitle(title) + "/" + name;
}

void DropBoxSharer::deliver(const std::shared_ptr<ShareItem>& item,
                            const std::shared_ptr<ShareCompletion>& completion) {
    auto fail = [completion](const std::string& why) {
        platform::log("uploadFileFailedWithError - " + why);
        completion->error();
    };
    if (!item || !item->userInfo()) {
        fail("nothing to upload");
        return;
    }
    if (!isAuthorized()) {
        fail("not linked");
        return;
    }
    const auto note = item->note();
    const auto remote = remotePath(note ? note->noteTitle() : std::nullopt, *item->userInfo());
    if (!remote) {
        fail("the file has no usable name");
        return;
    }
    std::string localPath;
    if (item->imageToShare()) {
        const auto temp = FilesUtils::getTempFolder();
        std::error_code ignored;
        std::filesystem::create_directories(temp, ignored);
        localPath =
            (std::filesystem::path(temp) / FilesUtils::uniqueTimeName("Upload-%f.jpg", temp)).string();
        const auto bytes = item->imageToShare()->jpegData(ProcessingManager::kJpegQuality);
        if (bytes.empty() || !platform::writeFileAtomically(localPath, bytes)) {
            fail("cannot write the page image");
            return;
        }
        uploadFilePath_ = localPath;
    } else if (item->pdfToShare()) {
        localPath = *item->pdfToShare();
    } else if (item->zipToShare()) {
        localPath = *item->zipToShare();
    } else {
        fail("nothing to upload");
        return;
    }
    std::weak_ptr<DropBoxSharer> weak = weak_from_this();
    client_->upload(
        *remote, localPath,
        [weak, completion](const platform::FileHostClient::UploadResult& result) {
            if (auto self = weak.lock()) {
                self->removeUploadCopy();
            }
            if (result.succeeded) {
                platform::log("File uploaded successfully to path: " + result.remotePath);
                completion->done();
            } else {
                platform::log("uploadFileFailedWithError - " + result.error);
                completion->error();
            }
        },
        [weak] {
            if (auto self = weak.lock()) {
                self->noteProgress();
            }
        });
}

void DropBoxSharer::didAbandon() {
    client_->cancelUpload();
    removeUploadCopy();
}

void DropBoxSharer::removeUploadCopy() {
    if (uploadFilePath_) {
        FilesUtils::removeFile(*uploadFilePath_);
        uploadFilePath_.reset();
    }
}

} // namespace scribora
