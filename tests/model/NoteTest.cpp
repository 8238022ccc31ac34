/*
 * Checks the notebook model: a new Note's defaults, how its creation date sets noteID and the
 * identifiers of later pages, the paging rules and the notifications they post, and the removal of
 * pages and elements. It also covers the salted passcode format and how stored paper paths resolve
 * under the home folder. The fixture builds a notebook with a chosen page count, current page and
 * set of clear pages, and finds a page's index by identity. Each paging and removal case starts
 * from a fresh notebook and a fresh NotificationRecorder, so the recorded posts come only from the
 * one call being checked.
 */
#include "model/Note.h"
#include "tests/model/ModelTestSupport.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"

#include <cstdio>
#include <filesystem>

using model_test::ModelTest;
using model_test::NotificationRecorder;
using scribora::Note;
using scribora::Page;

namespace {

// Adds helpers to ModelTest that shape a notebook and locate its pages; the home folder used by
// the paper-path cases comes from ModelTest.
class NoteTest : public ModelTest {
protected:
    // A notebook of `count` pages, each with content unless listed as clear.
    std::shared_ptr<Note> notebook(std::size_t count, std::size_t current,
                                   std::vector<std::size_t> clear = {}) {
        // A new Note already holds one page, so count 3 makes createPage run twice.
        auto note = std::make_shared<Note>();
        while (note->pages().size() < count) {
            note->createPage();
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Every page's clear flag is set explicitly, so a page that would start clear gets
            // content unless its index is listed. For example, count 2 with clear {1} gives page 0
            // with content and page 1 clear.
            note->pages()[i]->setClearPage(std::find(clear.begin(), clear.end(), i) != clear.end());
        }
        // The current page is chosen by index, after the flags are set.
        note->setCurrentPage(note->pages()[current]);
        return note;
    }

    static std::size_t indexOf(const Note& note, const std::shared_ptr<Page>& page) {
        // Pages are compared as shared pointers, so the match is by identity; a page the notebook
        // lacks gives pages().size().
        return std::find(note.pages().begin(), note.pages().end(), page) - note.pages().begin();
    }
};

TEST_F(NoteTest, ANewNotebookHasOneClearCurrentPageWithIdentifierZero) {
    Note note;
    ASSERT_EQ(note.pages().size(), 1u);
    EXPECT_EQ(note.currentPage(), note.pages()[0]);
    EXPECT_TRUE(note.pages()[0]->clearPage());
    EXPECT_EQ(note.pages()[0]->noteID(), 0.0);
    EXPECT_TRUE(note.pages()[0]->createdDate().has_value());
    EXPECT_TRUE(note.isNewly());
    EXPECT_EQ(note.noteID(), 0.0);
    // A title, passcode or either date being set makes this one combined check fail.
    EXPECT_FALSE(note.dateCreated() || note.dateModified() || note.noteTitle() || note.passcode());
    EXPECT_EQ(note.categoryIndex(), 0);
    EXPECT_EQ(note.paperIndex(), 0);

    // Setting a creation date makes noteID that date's seconds since 1970, and sets the modified
    // date to the same value.
    const auto created = platform::Date::dateWithTimeIntervalSince1970(1355390700.25);
    note.setDateCreated(created);
    EXPECT_EQ(note.noteID(), 1355390700.25);
    EXPECT_EQ(note.dateCreated(), created);
    EXPECT_EQ(note.dateModified(), created);
    // The first page keeps its identifier; later pages carry the notebook's.
    EXPECT_EQ(note.pages()[0]->noteID(), 0.0);
    // createPage copies the notebook's current noteID onto the new page, so it gets 1355390700.25
    // while page 0 keeps 0.
    EXPECT_EQ(note.createPage()->noteID(), 1355390700.25);

    // Without a date only the creation date goes.
    note.setDateCreated(std::nullopt);
    EXPECT_FALSE(note.dateCreated());
    // noteID stays 1355390700.25, so the archive path built from it does not change.
    EXPECT_EQ(note.noteID(), 1355390700.25);
    EXPECT_EQ(note.dateModified(), created);
}

TEST_F(NoteTest, PagingFollowsItsRules) {
    // Each row gives the page count, current index and clear indexes, then the direction. It also
    // holds the expected return, current index, page count and posted names in order. When
    // moveFlag is set, it is the boolean the first post carries.
    struct Case {
        const char* name;
        std::size_t pages;
        std::size_t current;
        std::vector<std::size_t> clear;
        bool forward;
        bool result;
        std::size_t currentAfter;
        std::size_t pagesAfter;
        std::vector<std::string> posted;
        std::optional<bool> moveFlag;
    };
    // For example, "next past a last page with content" starts with 2 pages and current 1. Moving
    // forward appends a third page and makes index 2 current, posting MoveToRight with true.
    // Moving onto a page that already exists carries false.
    for (const Case& c : std::vector<Case>{
             {"next in the middle", 3, 0, {}, true, true, 1, 3, {"MoveToRight"}, false},
             {"next onto a clear page", 2, 0, {1}, true, true, 1, 2, {"MoveToRight"}, false},
             {"next past a clear last page",
              2,
              1,
              {1},
              true,
              false,
              1,
              2,
              {"ShowNotification"},
              std::nullopt},
             {"next past the only, clear page",
              1,
              0,
              {0},
              true,
              false,
              0,
              1,
              {"ShowNotification"},
              std::nullopt},
             {"next past a last page with content", 2, 1, {}, true, true, 2, 3, {"MoveToRight"}, true},
             {"previous from the first page", 3, 0, {}, false, false, 0, 3, {}, std::nullopt},
             {"previous from the last page", 3, 2, {}, false, true, 1, 3, {"MoveToLeft"}, std::nullopt},
         }) {
        auto note = notebook(c.pages, c.current, c.clear);
        // PagesUpdate is recorded but no row expects it, so no move posts it, even one that
        // appends a page.
        NotificationRecorder recorder({"MoveToRight", "MoveToLeft", "ShowNotification", "PagesUpdate"});
        const bool result = c.forward ? note->moveToNextPage() : note->moveToPrevPage();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(indexOf(*note, note->currentPage()), c.currentAfter) << c.name;
        EXPECT_EQ(note->pages().size(), c.pagesAfter) << c.name;
        EXPECT_EQ(recorder.names(), c.posted) << c.name;
        if (c.moveFlag) {
            // The move flag travels as a number-kind object that reads as a bool.
            EXPECT_EQ(recorder.posts[0].object.kind(), platform::NotificationObject::Kind::Number) << c.name;
            EXPECT_EQ(recorder.posts[0].object.asBool(), *c.moveFlag) << c.name;
        }
        // A refused forward move explains itself with this text, while a refused backward move
        // posts nothing at all.
        if (!recorder.posts.empty() && recorder.posts[0].name == "ShowNotification") {
            EXPECT_EQ(recorder.posts[0].object.asString(), "You can't skip an empty page");
        }
        // MoveToLeft carries no object, unlike MoveToRight.
        if (!recorder.posts.empty() && recorder.posts[0].name == "MoveToLeft") {
            EXPECT_TRUE(recorder.posts[0].object.isNone());
        }
    }
}

// A move past the only page, which has content, appends a page that carries the notebook's noteID
// (1000.5 here). The new page is clear, has no elements, and becomes current.
TEST_F(NoteTest, APageCreatedForAMoveIsNewClearAndCurrent) {
    auto note = notebook(1, 0);
    note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1000.5));
    ASSERT_TRUE(note->moveToNextPage());
    const auto& page = note->currentPage();
    EXPECT_EQ(page, note->pages().back());
    EXPECT_TRUE(page->clearPage());
    EXPECT_EQ(page->noteID(), 1000.5);
    EXPECT_TRUE(page->elements().empty());
}

// The current page stays one the notebook has, so its archive never names a
// removed page (nor, through it, that page's removed files).
TEST_F(NoteTest, RemovingTheCurrentPageMakesTheOneInItsPlaceCurrent) {
    struct Case {
        std::size_t pages, current, removed;
        int currentAfter; // the page's index before the removal; -1 for none
    } cases[] = {
        {3, 1, 1, 2}, // the next page takes its place
        {3, 2, 2, 1}, // the last: the one before it
        {3, 2, 0, 2}, // another page: the current one stays
        {1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pages << " pages, current " << c.current << ", removed " << c.removed);
        auto note = notebook(c.pages, c.current);
        // The expected page is taken before the removal, because indexes shift after it. A value
        // of -1 means the current page becomes null once the only page is gone.
        const auto expected = c.currentAfter < 0 ? nullptr : note->pages()[std::size_t(c.currentAfter)];
        NotificationRecorder recorder({"PagesUpdate"});
        note->removePage(note->pages()[c.removed]);
        EXPECT_EQ(note->pages().size(), c.pages - 1);
        EXPECT_EQ(note->currentPage(), expected);
        // Every removal posts exactly one PagesUpdate, including the removal of the last remaining
        // page.
        EXPECT_EQ(recorder.names(), std::vector<std::string>{"PagesUpdate"});
    }
}

// removeElement drops one element by identity. removeAllElements then empties the page and posts
// RemoveAllElements with no object.
TEST_F(NoteTest, RemoveAllElementsEmptiesThePageAndTellsTheLayers) {
    Page page;
    page.addElement(std::make_shared<scribora::StoreElement>());
    page.addElement(std::make_shared<scribora::StoreElement>());
    page.removeElement(page.elements()[0]);
    EXPECT_EQ(page.elements().size(), 1u);

    NotificationRecorder recorder({"RemoveAllElements"});
    page.removeAllElements();
    EXPECT_TRUE(page.elements().empty());
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"RemoveAllElements"});
    EXPECT_TRUE(recorder.posts[0].object.isNone());
}

// Each form is checked against the right code and against near misses: a changed digit, empty,
// shorter, longer, a trailing space, reversed, and a repeated digit.
TEST_F(NoteTest, ThePasscodeIsKeptOnlyAsASaltedDigest) {
    const std::string first = Note::storedFormOfPasscode("1234");
    const std::string second = Note::storedFormOfPasscode("1234");
    // A fresh salt each time; the digits are not in the text.
    EXPECT_NE(first, second);
    for (const std::string& form : {first, second}) {
        EXPECT_TRUE(Note::isStoredFormOfPasscode(form));
        EXPECT_TRUE(Note::passcodeMatchesStoredForm("1234", form));
        for (const char* wrong : {"1235", "", "123", "12345", "1234 ", "0234", "4321", "12344"}) {
            EXPECT_FALSE(Note::passcodeMatchesStoredForm(wrong, form)) << wrong;
        }
    }

    // The stored form's cost is pinned: 100,000 rounds, and the digest really
    // is the one of that many rounds under the stored salt.
    const std::string prefix = "pbkdf2-sha256$100000$";
    // rfind at position 0 tests for a prefix. The form is the prefix, the hex salt, a '$', then
    // the hex digest.
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    // The salt is the text between the prefix and the next '$'. Decoding it to 16 bytes means it
    // is 32 hex characters long.
    const std::string salt = first.substr(prefix.size(), first.find('$', prefix.size()) - prefix.size());
    const auto saltBytes = platform::bytesFromHex(salt);
    ASSERT_TRUE(saltBytes);
    EXPECT_EQ(saltBytes->size(), 16u);
    // Running PBKDF2-HMAC-SHA256 again with 100000 rounds, a 32-byte output and the decoded salt
    // must rebuild the stored form exactly.
    const auto digest = platform::pbkdf2HmacSha256("1234", *saltBytes, 100000, 32);
    ASSERT_TRUE(digest);
    EXPECT_EQ(first, prefix + salt + "$" + platform::hexString(*digest));
}

// Wrong codes whose digests agree with the right one's in their first or in
// their last byte: only a check of every byte tells them apart.
TEST_F(NoteTest, APasscodeMatchesOnlyWhenTheWholeDigestAgrees) {
    // A fixed 16-byte salt lets the forms be built here rather than by Note.
    const platform::Bytes salt(16, 0x5a);
    auto formOf = [&salt](const std::string& code) {
        // One round keeps the search below cheap; the check reads the count from the form.
        const auto digest = platform::pbkdf2HmacSha256(code, salt, 1, 32);
        return std::string("pbkdf2-sha256$1$") + platform::hexString(salt) + "$" +
               platform::hexString(*digest);
    };
    const auto right = *platform::pbkdf2HmacSha256("1234", salt, 1, 32);
    const std::string form = formOf("1234");
    ASSERT_TRUE(Note::passcodeMatchesStoredForm("1234", form));
    std::vector<std::string> sameFirstByte, sameLastByte;
    // The loop walks codes 0000 to 9999 until it has three codes of each kind or runs out. Each
    // code found shares one digest byte with the digest of 1234.
    for (int n = 0; n < 10000 && (sameFirstByte.size() < 3 || sameLastByte.size() < 3); ++n) {
        char code[16];
        // %04d pads with zeros, so n = 7 gives "0007", the same four-digit shape as the right
        // code.
        std::snprintf(code, sizeof code, "%04d", n);
        if (std::string(code) == "1234") {
            continue;
        }
        const auto digest = *platform::pbkdf2HmacSha256(code, salt, 1, 32);
        if (digest.front() == right.front()) {
            sameFirstByte.push_back(code);
        }
        if (digest.back() == right.back()) {
            sameLastByte.push_back(code);
        }
    }
    // With no near miss found, the loop below would check nothing, so this step fails instead.
    ASSERT_FALSE(sameFirstByte.empty());
    ASSERT_FALSE(sameLastByte.empty());
    for (const auto& codes : {sameFirstByte, sameLastByte}) {
        for (const std::string& code : codes) {
            EXPECT_FALSE(Note::passcodeMatchesStoredForm(code, form)) << code;
        }
    }
}

TEST_F(NoteTest, StoredFormsThatCannotBeCheckedNeverMatch) {
    // They cost nothing to refuse either.
    const std::string salt = "00112233445566778899aabbccddeeff";
    const std::string digest(64, 'a');
    const std::string first = Note::storedFormOfPasscode("1234");
    // Each form breaks one part of the format: nothing at all, bare digits, no digest, another
    // hash name, a zero or oversized round count, an empty salt, a short digest, a non-hex salt,
    // or an extra field.
    for (const std::string& form : std::vector<std::string>{
             "", "1234", "pbkdf2-sha256$100000$" + salt, "pbkdf2-sha1$100000$" + salt + "$" + digest,
             "pbkdf2-sha256$0$" + salt + "$" + digest, "pbkdf2-sha256$999999999$" + salt + "$" + digest,
             "pbkdf2-sha256$100000$$" + digest, "pbkdf2-sha256$100000$" + salt + "$abc",
             "pbkdf2-sha256$100000$zz$" + digest, first + "$extra"}) {
        EXPECT_FALSE(Note::isStoredFormOfPasscode(form)) << form;
        EXPECT_FALSE(Note::passcodeMatchesStoredForm("1234", form)) << form;
    }
}

// A stored path resolves under home's Library/InApp when it is relative, or absolute from another
// install. The '..' case resolves to InApp/Data/1.000000. An empty path, or one that resolves to
// the paper folder itself or above it, gives no path.
TEST_F(NoteTest, PaperFilesResolveUnderThePaperFolder) {
    Note note;
    const std::string paper = home.path() + "/Library/InApp/01_Basic/";
    struct Case {
        std::string stored;
        std::optional<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"01_Basic/Paper1.png", paper + "Paper1.png"},
             {"/var/mobile/Applications/X/Library/InApp/01_Basic/Paper1.png", paper + "Paper1.png"},
             {"", std::nullopt},
             {"/elsewhere/../../Data/1.000000", home.path() + "/Library/InApp/Data/1.000000"},
             {"01_Basic/..", std::nullopt},
             {"../Paper1.png", std::nullopt},
         }) {
        // The background and its thumbnail get the same stored value, so both resolvers are held
        // to one rule.
        note.setBackgroundFile(c.stored);
        note.setBackgroundThumbFile(c.stored);
        EXPECT_EQ(note.backgroundFilePath(), c.expected) << c.stored;
        EXPECT_EQ(note.backgroundThumbFilePath(), c.expected) << c.stored;
    }
    // Reading a path makes no paper folder: its absence is what makes the
    // first start unpack the packs.
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/Library/InApp"));
}

} // namespace
