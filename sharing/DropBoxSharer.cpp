/*
 * Sends a shared item to the file host through a FileHostClient and handles that client's link.
 * deliver checks the item, waits until the link state is known and builds the remote path. It then
 * uploads a PDF or zip straight from its path, or first encodes a page image to a JPEG in the
 * temporary folder on a worker queue. upload removes that JPEG copy when the client answers and
 * turns the result into done or error. The delivery_ counter is shared with didAbandon: an abandon
 * moves it on, so a JPEG finished afterwards is deleted instead of uploaded.
 */
#include "sharing/DropBoxSharer.h"
#include "sharing/ProcessingManager.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/FileHostClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UrlCopyAlert.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingFileNames.h"

#include <filesystem>

namespace scribora {

namespace {
// The slot is allocated once and never destroyed, so it survives static destruction. An empty slot
// means a sharer is built on next use.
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

bool DropBoxSharer::isLinkKnown() const {
    return client_->isLinkKnown();
}

void DropBoxSharer::whenLinkKnown(std::function<void()> then) {
    client_->whenLinkKnown(std::move(then));
}

void DropBoxSharer::loginFromViewController(const std::shared_ptr<platform::View>& view) {
    // Until the client knows whether a link exists, the sign-in is retried once it does. A link
    // found by then makes the retry return at the isAuthorized check.
    if (!isLinkKnown()) {
        // A kept link needs no sign-in.
        whenLinkKnown(platform::weakCall(
            weak_from_this(), [view](DropBoxSharer& self) { self.loginFromViewController(view); }));
        return;
    }
    if (isAuthorized()) {
        return;
    }
    // The lambda shows the sign-in address for copying. Started means the browser sign-in is under
    // way; its outcome arrives later through handleOpenURL.
    switch (client_->startLink([](const std::string& url) { platform::UrlCopyAlert::show(url); })) {
    case platform::FileHostClient::LinkStart::Started:
        return;
    case platform::FileHostClient::LinkStart::NotConfigured:
        showMessage(kNotSetUpMessage);
        return;
    case platform::FileHostClient::LinkStart::ListenerFailed:
        // The message's %d is filled with the configured redirect port.
        showMessage(platform::stringWithFormat(kCannotListenMessage, client_->config().redirectPort));
        return;
    }
}

void DropBoxSharer::showMessage(const std::string& message) {
    platform::View::create<platform::AlertView>("", message, std::string("OK"))->show();
}

void DropBoxSharer::logout() {
    client_->unlink();
}

bool DropBoxSharer::handleOpenURL(const std::string& url, std::function<void(bool linked)> settled) {
    return client_->handleOpenURL(url, std::move(settled));
}

double DropBoxSharer::answerTimeout() const {
    const auto& config = client_->config();
    // Adds the client's upload and request time-outs plus 10 seconds. With 60 and 30 the result is
    // 100, so the client's own failure is reported first.
    return config.uploadTimeout + config.requestTimeout + 10;
}

std::optional<std::string> DropBoxSharer::remotePath(const std::optional<std::string>& title,
                                                     const std::string& name) {
    // A name that is not a plain file name gives no path, and deliver then fails with "the file
    // has no usable name".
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
    // The item's userInfo becomes the remote file name, so an item without one cannot be uploaded.
    if (!item || !item->userInfo()) {
        fail("nothing to upload");
        return;
    }
    // Defers the same way as sign-in: the whole delivery reruns with the same item and completion
    // once the link state is known.
    if (!isLinkKnown()) {
        whenLinkKnown(platform::weakCall(
            weak_from_this(), [item, completion](DropBoxSharer& self) { self.deliver(item, completion); }));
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
    if (item->imageToShare()) {
        const auto temp = FilesUtils::getTempFolder();
        std::error_code ignored;
        std::filesystem::create_directories(temp, ignored);
        const auto localPath =
            (std::filesystem::path(temp) / FilesUtils::uniqueTimeName("Upload-%f.jpg", temp)).string();
        // The path is recorded before the worker starts, so didAbandon or the finished upload can
        // remove the copy. The number taken from delivery_ identifies this attempt.
        uploadFilePath_ = localPath;
        const auto delivery = ++delivery_;
        std::weak_ptr<DropBoxSharer> weak = weak_from_this();
        // The JPEG's encoding and its write are kept off the main loop; the upload
        // file is thrown away after use, so it is never flushed.
        platform::Dispatch::globalQueue(platform::QueuePriority::Default)
            .async([weak, completion, image = item->imageToShare(), localPath, remote = *remote,
                    delivery]() mutable {
                // Encoding runs off the main queue, and the image is released right after so it is
                // not held during the write. An empty encoding counts as a failed write.
                const auto bytes = image->jpegData(ProcessingManager::kJpegQuality);
                image.reset();
                const bool written = !bytes.empty() && platform::writeScratchFile(localPath, bytes);
                platform::Dispatch::mainQueue().async(
                    [weak, completion, localPath, remote, delivery, written] {
                        auto self = weak.lock();
                        // A sharer that is gone, or a delivery number that has moved on, means the
                        // share was abandoned during encoding. The file is removed by its own path
                        // here, not through uploadFilePath_.
                        if (!self || self->delivery_ != delivery) {
                            FilesUtils::removeFile(localPath); // abandoned meanwhile
                            return;
                        }
                        if (!written) {
                            self->removeUploadCopy();
                            platform::log("uploadFileFailedWithError - cannot write the page image");
                            completion->error();
                            return;
                        }
                        self->upload(remote, localPath, completion);
                    });
            });
        return;
    }
    // A PDF is chosen over a zip. Both go up from their own files, which are not recorded in
    // uploadFilePath_ for removal.
    if (item->pdfToShare()) {
        upload(*remote, *item->pdfToShare(), completion);
    } else if (item->zipToShare()) {
        upload(*remote, *item->zipToShare(), completion);
    } else {
        fail("nothing to upload");
    }
}

void DropBoxSharer::upload(const std::string& remote, const std::string& localPath,
                           const std::shared_ptr<ShareCompletion>& completion) {
    std::weak_ptr<DropBoxSharer> weak = weak_from_this();
    client_->upload(
        remote, localPath,
        [weak, completion](const platform::FileHostClient::UploadResult& result) {
            // Removes the JPEG copy whatever the result. The completion is still reported when the
            // sharer itself is gone.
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

// Moving delivery_ on first makes any JPEG still being encoded discard itself when it reaches the
// main queue. The running upload is then cancelled and its copy removed.
void DropBoxSharer::didAbandon() {
    ++delivery_;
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
