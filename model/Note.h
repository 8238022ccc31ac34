#pragma once
// One notebook: its pages in order, the page being edited, its paper, its
// passcode's stored form and its dates. Written and read as the root object
// of a keyed archive (Library/Data/<noteID "%f">).
//
// Made and changed on the main thread; the paging operations post
// "PagesUpdate", "MoveToRight", "MoveToLeft" and "ShowNotification".

#include "model/LibraryFiles.h"
#include "model/Page.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class KeyedUnarchiver;
}

namespace scribora {

class Note : public platform::Archivable {
public:
    // A new notebook with one clear page (whose noteID stays 0), no dates,
    // no title and no passcode.
    Note();

    // With a date: dateCreated and dateModified become it and noteID its
    // seconds since 1970; the pages keep their noteID. With none, only the
    // creation date is dropped.
    void setDateCreated(std::optional<platform::Date> date);

    // Appends a page made now with the notebook's noteID and makes it current.
    std::shared_ptr<Page> createPage();
    // Removes the page and posts "PagesUpdate". When it was the current page,
    // the page that takes its place (or the one before it, the last) becomes
    // current, so the archive never names a removed page. Its files are let go.
    void removePage(const std::shared_ptr<Page>& page);
    // The files of pages removed since the last call, which the next archive
    // write lets go of when no archive names them.
    LibraryNames takeFilesLetGo();
    // YES when the current page changed; see the paging rules in Note.cpp.
    bool moveToNextPage();
    bool moveToPrevPage();

    // Passcode stored form: a random salt and the PBKDF2-HMAC-SHA256 digest of
    // the digits, in one text; the digits cannot be read back from it.
    static std::string storedFormOfPasscode(const std::string& passcode);
    static bool passcodeMatchesStoredForm(const std::string& passcode, const std::string& storedForm);
    static bool isStoredFormOfPasscode(const std::string& text);

    // The paper's files under the paper folder, from the last two parts of the
    // stored names; none for a name that cannot lie inside it.
    std::optional<std::string> backgroundFilePath() const;
    std::optional<std::string> backgroundThumbFilePath() const;

    double noteID() const { return noteID_; }
    const std::optional<platform::Date>& dateCreated() const { return dateCreated_; }

    const std::optional<std::string>& noteTitle() const { return noteTitle_; }
    void setNoteTitle(std::optional<std::string> title) { noteTitle_ = std::move(title); }

    const std::vector<std::shared_ptr<Page>>& pages() const { return pages_; }
    void setPages(std::vector<std::shared_ptr<Page>> pages) { pages_ = std::move(pages); }

    const std::shared_ptr<Page>& currentPage() const { return currentPage_; }
    void setCurrentPage(std::shared_ptr<Page> page) { currentPage_ = std::move(page); }

    // A stored form (see storedFormOfPasscode) or none when not protected.
    const std::optional<std::string>& passcode() const { return passcode_; }
    void setPasscode(std::optional<std::string> storedForm) { passcode_ = std::move(storedForm); }

    std::int32_t categoryIndex() const { return categoryIndex_; }
    void setCategoryIndex(std::int32_t index) { categoryIndex_ = index; }
    std::int32_t paperIndex() const { return paperIndex_; }
    void setPaperIndex(std::int32_t index) { paperIndex_ = index; }

    // "<category folder>/<file name>", relative to the paper folder.
    const std::string& backgroundFile() const { return backgroundFile_; }
    void setBackgroundFile(std::string file) { backgroundFile_ = std::move(file); }
    const std::string& backgroundThumbFile() const { return backgroundThumbFile_; }
    void setBackgroundThumbFile(std::string file) { backgroundThumbFile_ = std::move(file); }

    const std::optional<platform::Date>& dateModified() const { return dateModified_; }
    void setDateModified(std::optional<platform::Date> date) { dateModified_ = date; }

    // YES only for a notebook made by the constructor in this run.
    bool isNewly() const { return isNewly_; }
    void setIsNewly(bool isNewly) { isNewly_ = isNewly; }

    // YES when the archive held the plain digits of an older version, which
    // were turned into a stored form on reading; the archive should be
    // written again so that the digits leave the disk.
    bool passcodeUpgradedOnRead() const { return passcodeUpgraded_; }

    // Keyed archive.
    std::vector<std::string> archiveClassNames() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static std::shared_ptr<platform::Archivable> initWithCoder(platform::KeyedUnarchiver& coder);
    // Registers the four record classes with the archive's class registry
    // (idempotent; the readers and writers here call it themselves).
    static void registerArchiveClasses();

private:
    struct FromArchive {};
    explicit Note(FromArchive);

    double noteID_ = 0;
    std::optional<std::string> noteTitle_;
    std::vector<std::shared_ptr<Page>> pages_;
    std::shared_ptr<Page> currentPage_;
    LibraryNames filesLetGo_;
    std::optional<std::string> passcode_;
    std::int32_t categoryIndex_ = 0;
    std::int32_t paperIndex_ = 0;
    std::string backgroundFile_;
    std::string backgroundThumbFile_;
    std::optional<platform::Date> dateCreated_;
    std::optional<platform::Date> dateModified_;
    bool isNewly_ = false;
    bool passcodeUpgraded_ = false;
};

} // namespace scribora
