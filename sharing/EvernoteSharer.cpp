/*
 * Sends each share as one note to the note service. deliver waits until the session knows its link
 * state and refuses a second share while creatingNote_ is set. It builds the title, creation time
 * and notebook on the main thread, then prepareNote encodes or hashes the content on a worker, and
 * sendNote hands the note to the session. A successful sign-in reads the notebook list into
 * noteBooks_, and later notes take their notebook from that list. creatingNote_ is set in deliver
 * and cleared either when preparation fails or when the session answers createNote.
 */
#include "sharing/EvernoteSharer.h"
#include "sharing/ProcessingManager.h"

#include "model/Note.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/Settings.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/services/NoteServiceSession.h"
#include "platform/services/NoteStoreCodec.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UrlCopyAlert.h"
#include "sharing/ShareItem.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace scribora {

namespace {

using platform::notestore::Failure;
using RemoteNote = platform::notestore::Note;
using platform::notestore::Notebook;

// The chain waits this much longer than the session's own time-out.
constexpr double kAnswerMargin = 10;
// The SYSTEM identifier used when the "enmlDtdUrl" setting is absent or holds a quotation mark or
// angle bracket.
constexpr const char* kDefaultDtd = "http://xml.evernote.com/pub/enml2.dtd";

void post(const char* name, platform::NotificationObject object = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

// Reads the file straight into the call's buffer, all of it or nothing.
platform::notestore::BodyFill fileFill(std::string path) {
    // The fill succeeds only when exactly `size` bytes are read and the file ends there, so a file
    // whose length changed since it was measured fails: measured at 1000 bytes, it now has 1001,
    // fgetc returns that last byte instead of EOF, and the call gets false.
    return [path = std::move(path)](std::uint8_t* into, std::size_t size) {
        // The unique_ptr closes the file on every return; a failed fopen leaves it null and the
        // fill returns false.
        std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        return file && std::fread(into, 1, size, file.get()) == size && std::fgetc(file.get()) == EOF;
    };
}

// The note of a share with its one resource, made on a worker: a page's
// JPEG is encoded into the note, a file is hashed and left to `fill`, which
// reads it into the call. None when the file cannot be read or is too large.
struct PreparedNote {
    RemoteNote note;
    platform::notestore::BodyFill fill;
};
std::optional<PreparedNote> prepareNote(const std::optional<platform::Image>& image,
                                        const std::optional<std::string>& path, const std::string& mimeType,
                                        RemoteNote note, const std::optional<std::string>& fileName,
                                        const std::string& dtd) {
    // `fill` stays empty for an image, whose bytes travel in data.body; only a file gets a fill.
    platform::notestore::Data data;
    platform::notestore::BodyFill fill;
    if (image) {
        auto bytes = image->jpegData(ProcessingManager::kJpegQuality);
        // An empty encoding means the image could not be encoded; the size must also fit the int32
        // field it is stored in.
        if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
            return std::nullopt;
        }
        data.bodyHash = platform::md5(bytes);
        data.size = static_cast<std::int32_t>(bytes.size());
        data.body = std::move(bytes);
    } else if (path) {
        std::error_code error;
        // The size is read before the hash; an error or a size over INT32_MAX skips hashing and
        // yields none.
        const auto size = std::filesystem::file_size(*path, error);
        auto hash = error || size > static_cast<std::uintmax_t>(INT32_MAX) ? std::nullopt
                                                                           : platform::md5OfFile(*path);
        if (!hash) {
            return std::nullopt;
        }
        data.bodyHash = std::move(*hash);
        data.size = static_cast<std::int32_t>(size);
        fill = fileFill(*path);
    } else {
        return std::nullopt;
    }
    // The en-media element names the resource by the same MD5, in hex, that the resource carries
    // as bodyHash, which ties the body to its resource.
    note.content = EvernoteSharer::enmlContent(mimeType, platform::hexString(*data.bodyHash), dtd);
    platform::notestore::Resource resource;
    resource.mime = mimeType;
    // The file name, possibly none, goes into the resource's attributes.
    resource.attributes = platform::notestore::ResourceAttributes{fileName};
    resource.data = std::move(data);
    note.resources.push_back(std::move(resource));
    return PreparedNote{std::move(note), std::move(fill)};
}

} // namespace

const std::shared_ptr<EvernoteSharer>& EvernoteSharer::sharedEvernoteSharer() {
    // Built once on the first call, under the language's rule for local statics, with a session
    // configured from the settings; the heap-held pointer is never deleted, so the sharer outlives
    // static destruction.
    static const auto* shared = new std::shared_ptr<EvernoteSharer>(std::make_shared<EvernoteSharer>(
        platform::NoteServiceSession::create(platform::NoteServiceSession::Configuration::fromSettings())));
    return *shared;
}

EvernoteSharer::EvernoteSharer(std::shared_ptr<platform::NoteServiceSession> session)
    : ServiceSharer("Evernote"), session_(std::move(session)) {}

EvernoteSharer::~EvernoteSharer() = default;

bool EvernoteSharer::isAuthorized() const {
    return session_->isAuthenticated();
}

bool EvernoteSharer::isLinkKnown() const {
    return session_->isLinkKnown();
}

void EvernoteSharer::whenLinkKnown(std::function<void()> then) {
    session_->whenLinkKnown(std::move(then));
}

void EvernoteSharer::loginFromViewController(const std::shared_ptr<platform::View>& view) {
    if (!isLinkKnown()) {
        // A kept link needs no sign-in.
        whenLinkKnown(platform::weakCall(weak_from_this(), [view](EvernoteSharer& self) {
            if (!self.isAuthorized()) {
                self.loginWithViewController(view);
            }
        }));
        return;
    }
    loginWithViewController(view);
}

// The sign-in runs in the user's browser, so the view only says where it started.
void EvernoteSharer::loginWithViewController(const std::shared_ptr<platform::View>&) {
    std::weak_ptr<EvernoteSharer> weak = weak_from_this();
    // The first callback reports the result through a weak pointer, so an answer after the sharer
    // is gone does nothing; the second shows the sign-in URL in a copy alert.
    session_->authenticate(
        [weak](platform::NoteServiceSession::LoginResult result) {
            if (auto self = weak.lock()) {
                self->loginCompleted(static_cast<int>(result));
            }
        },
        [](const std::string& url) { platform::UrlCopyAlert::show(url); });
}

void EvernoteSharer::loginCompleted(int result) {
    using Result = platform::NoteServiceSession::LoginResult;
    // The result arrives as an int and is cast back; a value outside the four cases matches none
    // and does nothing.
    switch (static_cast<Result>(result)) {
    case Result::Failed: {
        auto alert = platform::View::create<platform::AlertView>(kLoginErrorTitle, kLoginErrorMessage,
                                                                 std::string("OK"));
        alert->show();
        return;
    }
    case Result::Authenticated:
        // The session is asked again before the notebooks are read.
        if (session_->isAuthenticated()) {
            getNotesList();
        }
        return;
    case Result::NotAuthenticated:
        return;
    case Result::NotConfigured:
        platform::View::create<platform::AlertView>("", kNotSetUpMessage, std::string("OK"))->show();
        return;
    }
}

void EvernoteSharer::logout() {
    session_->logout();
}

void EvernoteSharer::getNotesList() {
    auto block = platform::ScreenBlock::begin(kSetupMessage);
    std::weak_ptr<EvernoteSharer> weak = weak_from_this();
    // `block` is captured by value, and the lambda is mutable so that end can be called on its
    // copy.
    session_->listNotebooks([weak, block](platform::notestore::Result<std::vector<Notebook>> result) mutable {
        auto self = weak.lock();
        // The overlay is ended and the update posted on both branches, also when the sharer is
        // gone; on failure noteBooks_ keeps its earlier list.
        if (auto* list = std::get_if<std::vector<Notebook>>(&result)) {
            platform::log("EvernoteSharer: " + std::to_string(list->size()) + " notebooks listed");
            if (self) {
                self->noteBooks_ = std::move(*list);
            }
            block.end();
            post(kServicesWasUpdatedNotification);
        } else {
            platform::log("error " + std::get<Failure>(result).describe());
            post(kServicesWasUpdatedNotification);
            block.end();
        }
    });
}

double EvernoteSharer::answerTimeout() const {
    // With a call time-out of 30 this gives 40.
    return session_->configuration().callTimeout + kAnswerMargin;
}

// The note

std::optional<std::string> EvernoteSharer::mimeTypeForItem(const ShareItem& item) {
    // Checked in this order: an item with an image shares the image even if it also has a PDF or
    // zip.
    if (item.imageToShare()) {
        return "image/jpg";
    }
    if (item.pdfToShare()) {
        return "application/pdf";
    }
    if (item.zipToShare()) {
        return "application/zip";
    }
    return std::nullopt;
}

std::string EvernoteSharer::enmlContent(const std::string& mimeType, const std::string& md5Hex,
                                        const std::string& dtdSystemIdentifier) {
    // mimeType and md5Hex go into the attributes as given; only the DTD identifier is screened, by
    // dtdSystemIdentifier.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<!DOCTYPE en-note SYSTEM \"" +
           dtdSystemIdentifier + "\"><en-note><en-media type=\"" + mimeType + "\" hash=\"" + md5Hex +
           "\"/><br/></en-note>";
}

std::string EvernoteSharer::noteTitle(const std::string& title, const std::string& fallback) {
    constexpr std::size_t kMaxCharacters = 255;
    std::string cleaned;
    std::size_t characters = 0;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        // UTF-8 continuation bytes have the form 10xxxxxx, so every other byte starts a character;
        // the loop stops at the 256th start, which keeps all bytes of the 255th character.
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        if (startsCharacter && ++characters > kMaxCharacters) {
            break;
        }
        // Control bytes become spaces so that the trim below removes them at the ends: "\tMy
        // Notes\n" becomes " My Notes " and then "My Notes".
        cleaned += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    const auto first = cleaned.find_first_not_of(' ');
    if (first == std::string::npos) {
        // When nothing is left, the fallback is cleaned the same way with an empty fallback of its
        // own, which ends the recursion after one level; an empty fallback, or one equal to the
        // title, is returned as it is.
        return fallback.empty() || fallback == title ? fallback : noteTitle(fallback, {});
    }
    // find_last_not_of cannot fail here because `first` was found.
    return cleaned.substr(first, cleaned.find_last_not_of(' ') - first + 1);
}

std::string EvernoteSharer::dtdSystemIdentifier() {
    const auto value = platform::Settings::shared().stringForKey("enmlDtdUrl", kDefaultDtd);
    // It goes into the document between quotation marks.
    if (value.find_first_of("\"<>") != std::string::npos) {
        // The whole value is dropped, not trimmed, and the default is used.
        platform::log("EvernoteSharer: the enmlDtdUrl setting is not usable; the published one is used");
        return kDefaultDtd;
    }
    return value;
}

std::int64_t EvernoteSharer::creationTimeNow() {
    // Fractions of a second are dropped before scaling: an interval of 100.9 s gives 100000.
    return static_cast<std::int64_t>(std::floor(platform::timeIntervalSince1970Now())) * 1000;
}

void EvernoteSharer::deliver(const std::shared_ptr<ShareItem>& item,
                             const std::shared_ptr<ShareCompletion>& completion) {
    if (!isLinkKnown()) {
        // Until the link state is known, the share is re-entered later through deliver, so every
        // check below runs on that second call.
        whenLinkKnown(platform::weakCall(
            weak_from_this(), [item, completion](EvernoteSharer& self) { self.deliver(item, completion); }));
        return;
    }
    // creatingNote_ spans the whole note, from the worker's preparation to the session's answer.
    if (creatingNote_) {
        platform::log("EvernoteSharer: a note is still being created; this share is refused");
        completion->error();
        return;
    }
    // A null item gets no MIME type and ends in an error, like an item with nothing to share.
    const auto mimeType = item ? mimeTypeForItem(*item) : std::nullopt;
    if (!mimeType) {
        platform::log("EvernoteSharer: nothing to share");
        completion->error();
        return;
    }
    RemoteNote note;
    const auto notebook = item->note();
    // The notebook's own title when it has one, otherwise an empty string, which makes noteTitle
    // fall back to the item's userInfo.
    note.title = noteTitle(notebook && notebook->noteTitle() ? *notebook->noteTitle() : std::string(),
                           item->userInfo().value_or(""));
    note.created = creationTimeNow();
    // Without a listed notebook, notebookGuid is left unset.
    if (noteBooks_ && !noteBooks_->empty()) {
        note.notebookGuid = noteBooks_->front().guid;
    }
    // A PDF takes precedence over a zip; with an image, prepareNote uses the image and ignores
    // this path.
    const auto& path = item->pdfToShare() ? item->pdfToShare() : item->zipToShare();

    creatingNote_ = true;
    std::weak_ptr<EvernoteSharer> weak = weak_from_this();
    // The JPEG's encoding and the file's hash are kept off the main loop.
    platform::Dispatch::globalQueue(platform::QueuePriority::Default)
        .async([weak, completion, image = item->imageToShare(), path, mimeType = *mimeType,
                note = std::move(note), fileName = item->userInfo(), dtd = dtdSystemIdentifier()]() mutable {
            auto prepared = prepareNote(image, path, mimeType, std::move(note), fileName, dtd);
            // The image is released on the worker, before the hop back to the main queue.
            image.reset();
            platform::Dispatch::mainQueue().async(
                [weak, completion, prepared = std::move(prepared)]() mutable {
                    auto self = weak.lock();
                    // If the sharer is gone, the completion is not called.
                    if (!self) {
                        return;
                    }
                    if (!prepared) {
                        // Cleared here because sendNote, which otherwise clears it, is not
                        // reached.
                        self->creatingNote_ = false;
                        platform::log("EvernoteSharer: nothing to share");
                        completion->error();
                        return;
                    }
                    self->sendNote(std::move(prepared->note), std::move(prepared->fill), completion);
                });
        });
}

void EvernoteSharer::sendNote(RemoteNote note, platform::notestore::BodyFill fill,
                              const std::shared_ptr<ShareCompletion>& completion) {
    std::weak_ptr<EvernoteSharer> weak = weak_from_this();
    session_->createNote(
        std::move(note),
        [weak, completion](platform::notestore::Result<RemoteNote> result) {
            if (auto self = weak.lock()) {
                // Cleared before the completion is told, so a share started from its handlers is
                // not refused.
                self->creatingNote_ = false;
            }
            if (const auto* failure = std::get_if<Failure>(&result)) {
                platform::log("EvernoteSharer: the note was not created: " + failure->describe());
                completion->error();
            } else {
                platform::log("EvernoteSharer: note created");
                completion->done();
            }
        },
        std::move(fill));
}

} // namespace scribora
