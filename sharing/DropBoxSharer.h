#pragma once
// The file-host destination ("DropBox"): uploads the shared file into the
// linked account under "/Scribora/<notebook title>/<userInfo>", and owns the
// account's link: asks whether it is linked, starts the browser sign-in and
// unlinks. The sign-in's return comes back through the application's
// open-URL path (handleOpenURL).
//
// The notebook title is made safe first, so every upload lands one folder
// under "/Scribora". A page image goes up from a JPEG copy in the temporary
// folder (encoded and written on a worker), removed when the upload ends
// whatever its result. A share while one
// runs fails at once; an upload that stands still past the upload time-out
// fails.

#include "sharing/ServiceSharer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class FileHostClient;
}

namespace scribora {

class DropBoxSharer : public ServiceSharer, public std::enable_shared_from_this<DropBoxSharer> {
public:
    static constexpr const char* kRootFolder = "/Scribora";
    static constexpr const char* kNotSetUpMessage =
        "DropBox is not set up: fill in the fileHost settings in settings.json.";
    static constexpr const char* kCannotListenMessage =
        "DropBox sign-in cannot start: port %d on this computer is in use.";

    // On the file host of the application's settings, made on first use.
    static const std::shared_ptr<DropBoxSharer>& sharedDropBoxSharer();
    // Puts another in its place (a test's, on its own server); none makes a
    // fresh one from the settings on next use.
    static void setSharedDropBoxSharer(std::shared_ptr<DropBoxSharer> sharer);
    explicit DropBoxSharer(std::shared_ptr<platform::FileHostClient> client);

    bool isAuthorized() const override;
    bool isLinkKnown() const override;
    void whenLinkKnown(std::function<void()> then) override;
    // Starts the browser sign-in when not linked; nothing when linked. When
    // no browser can be started the sign-in page's address is shown to copy.
    void loginFromViewController(const std::shared_ptr<platform::View>& view) override;
    // Unlinks the account when linked.
    void logout() override;
    // The browser's return: true when it belongs to the running sign-in;
    // `settled` then runs with the link state once the sign-in has ended.
    bool handleOpenURL(const std::string& url, std::function<void(bool linked)> settled);

    // The JPEG copy of the running image upload, if any.
    const std::optional<std::string>& uploadFilePath() const { return uploadFilePath_; }
    const std::shared_ptr<platform::FileHostClient>& client() const { return client_; }

    // "/Scribora/<safe title>/<name>"; none when the name is not a plain file name.
    static std::optional<std::string> remotePath(const std::optional<std::string>& title,
                                                 const std::string& name);

    // Longer than the client's own time-outs, so the upload reports its own failure.
    double answerTimeout() const override;

protected:
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;
    void didAbandon() override;
    bool allowsOverlappingShares() const override { return false; }

private:
    void upload(const std::string& remote, const std::string& localPath,
                const std::shared_ptr<ShareCompletion>& completion);
    void removeUploadCopy();
    static void showMessage(const std::string& message);

    std::shared_ptr<platform::FileHostClient> client_;
    std::optional<std::string> uploadFilePath_;
    std::uint64_t delivery_ = 0; // moves on when a share is abandoned
};

} // namespace scribora
