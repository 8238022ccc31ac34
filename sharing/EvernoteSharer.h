#pragma once
// The note-service destination ("Evernote"): a share creates one note in the
// user's account whose only resource is the shared file (a page as JPEG,
// else the PDF or zip), shown by an en-media element of the note's ENML
// body. Notes go to the first notebook of the list read after the last
// sign-in of this run, or to the account's default notebook when there is
// none.
//
// It also owns the link's state for the sharing and settings tables:
// isAuthorized, the login in the user's browser (whose completion reads the
// notebook list under the progress overlay and posts "ServicesWasUpdated"),
// and logout.
//
// A share while an earlier one runs is refused, also when its caller gave
// up on it while its note is still on the way (it is not sent twice); a call
// fails once nothing has moved for the session's call time-out. Main thread
// only.

#include "platform/services/NoteStoreTypes.h"
#include "sharing/ServiceSharer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class NoteServiceSession;
}

namespace scribora {

class EvernoteSharer : public ServiceSharer, public std::enable_shared_from_this<EvernoteSharer> {
public:
    static constexpr const char* kLoginErrorTitle = "Error";
    static constexpr const char* kLoginErrorMessage = "Could not authenticate";
    static constexpr const char* kNotSetUpMessage =
        "Evernote is not set up: fill in the evernote settings in settings.json (an HTTPS host, the "
        "consumer key and secret).";
    static constexpr const char* kSetupMessage = "Setup...";

    static const std::shared_ptr<EvernoteSharer>& sharedEvernoteSharer();
    explicit EvernoteSharer(std::shared_ptr<platform::NoteServiceSession> session);
    ~EvernoteSharer() override;

    bool isAuthorized() const override;
    bool isLinkKnown() const override;
    void whenLinkKnown(std::function<void()> then) override;
    void loginFromViewController(const std::shared_ptr<platform::View>& view) override;
    void loginWithViewController(const std::shared_ptr<platform::View>& view);
    void logout() override;
    // Reads the user's notebooks under the progress overlay.
    void getNotesList();
    // The notebooks of the last successful list of this run; none before.
    const std::optional<std::vector<platform::notestore::Notebook>>& noteBooks() const { return noteBooks_; }

    // Longer than the session's own time-out, so its error comes first.
    double answerTimeout() const override;

    // The note's parts.
    static std::optional<std::string> mimeTypeForItem(const ShareItem& item);
    static std::string enmlContent(const std::string& mimeType, const std::string& md5Hex,
                                   const std::string& dtdSystemIdentifier);
    // The note's title: the notebook's, in the form the service takes (no
    // control characters, no blanks at either end, at most 255 characters);
    // `fallback` when nothing is left.
    static std::string noteTitle(const std::string& title, const std::string& fallback);
    // The DTD's SYSTEM identifier of the settings ("enmlDtdUrl").
    static std::string dtdSystemIdentifier();
    // Now in whole seconds since 1970, as milliseconds.
    static std::int64_t creationTimeNow();

protected:
    bool allowsOverlappingShares() const override { return false; }
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;

private:
    void loginCompleted(int result);
    void sendNote(platform::notestore::Note note, std::function<bool(std::uint8_t*, std::size_t)> fill,
                  const std::shared_ptr<ShareCompletion>& completion);

    std::shared_ptr<platform::NoteServiceSession> session_;
    std::optional<std::vector<platform::notestore::Notebook>> noteBooks_;
    bool creatingNote_ = false;
};

} // namespace scribora
