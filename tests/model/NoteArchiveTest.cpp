/*
 * Checks that a Note with its pages, elements and text-box configurations survives a round trip
 * through the keyed archiver, and that the stored archive uses the expected class names, key order
 * and text forms. HandMadeRecord writes any chosen keys under a chosen class name, so tests can
 * build archives with missing keys or wrongly typed values. archive() and read() wrap the archiver
 * and unarchiver, and RawArchive parses the binary property list directly to see what each object
 * holds.
 */
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PlistHandle.h"
#include "tests/model/ModelTestSupport.h"

#include <cstdlib>
#include <functional>

using model_test::ModelTest;
using scribora::FilesUtils;
using scribora::Note;
using scribora::Page;
using scribora::StoreElement;
using scribora::TextBoxConfiguration;

namespace {

// An object written under a record's class name with only the values a test
// chooses, as an older or foreign writer might have left it.
class HandMadeRecord : public platform::Archivable {
public:
    HandMadeRecord(std::string className, std::function<void(platform::KeyedArchiver&)> encode)
        : className_(std::move(className)), encode_(std::move(encode)) {}
    // The record is written under the chosen class name, so reading it back builds whatever is
    // registered under that name; the MissingKeys test relies on a hand-made "Page" being read as
    // a real page.
    std::vector<std::string> archiveClassNames() const override { return {className_, "NSObject"}; }
    // Only the keys the lambda encodes are written; an empty lambda gives a record with no keys at
    // all, which is how the tests reach the defaults.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { encode_(coder); }

private:
    std::string className_;
    std::function<void(platform::KeyedArchiver&)> encode_;
};

std::shared_ptr<HandMadeRecord> record(std::string className,
                                       std::function<void(platform::KeyedArchiver&)> encode) {
    return std::make_shared<HandMadeRecord>(std::move(className), std::move(encode));
}

std::vector<std::uint8_t> archive(const platform::ArchiveValue& root) {
    auto data = platform::KeyedArchiver::archivedDataWithRootObject(root);
    // On failure, this records a nonfatal error and passes an empty vector on, so the test goes on
    // to the read instead of stopping here.
    EXPECT_TRUE(data);
    return data.value_or(std::vector<std::uint8_t>{});
}

std::shared_ptr<Note> read(const std::vector<std::uint8_t>& data) {
    // Registering before every read lets any test decode without setup of its own.
    Note::registerArchiveClasses();
    auto result = platform::KeyedUnarchiver::unarchiveObjectWithData(data);
    // The result is null both when decoding fails and when the root is not a Note; the last check
    // of ValuesOfTheWrongKind relies on the second case.
    return result ? result.root.objectAs<Note>() : nullptr;
}

// A parsed archive, for looking at what was stored where.
class RawArchive {
public:
    explicit RawArchive(const std::vector<std::uint8_t>& data) : root_(platform::plistFromBinary(data)) {
        // "$objects" is the keyed archive's flat object table, and every UID reference is an index
        // into it; if the data did not parse, objects_ stays null and firstOfClass finds nothing.
        objects_ = root_ ? plist_dict_get_item(root_.get(), "$objects") : nullptr;
    }

    // The keys of the first object of the class, in the order written.
    std::vector<std::string> keysOfClass(const std::string& className) const {
        std::vector<std::string> keys;
        plist_t object = firstOfClass(className);
        plist_dict_iter iterator = nullptr;
        // Walks the dictionary's entries; the key-order test relies on this yielding them in the
        // order they were written.
        plist_dict_new_iter(object, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(object, iterator, &key, &value);
            if (!key) {
                break;
            }
            // "$class" is skipped because each archived object carries it as the reference to its
            // class record, not as one of its own values.
            if (std::string(key) != "$class") {
                keys.push_back(key);
            }
            // Both the key and the iterator are allocated by libplist and must be freed by the
            // caller.
            std::free(key);
        }
        std::free(iterator);
        return keys;
    }

    // The text that the first object of the class refers to under the key.
    std::string textOf(const std::string& className, const char* key) const {
        plist_t reference = plist_dict_get_item(firstOfClass(className), key);
        uint64_t index = 0;
        // The key holds a UID whose value is the index of the string in objects_; for example,
        // "Frame" leads to the entry "{{12, 34.5}, {200, 150}}".
        plist_get_uid_val(reference, &index);
        return text(plist_array_get_item(objects_, static_cast<uint32_t>(index)));
    }

private:
    static std::string text(plist_t node) {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        // A missing or non-string node leaves value null and gives an empty text.
        std::string result = value ? value : "";
        std::free(value);
        return result;
    }

    plist_t firstOfClass(const std::string& className) const {
        for (uint32_t i = 0; objects_ && i < plist_array_get_size(objects_); ++i) {
            plist_t object = plist_array_get_item(objects_, i);
            plist_t classRef =
                plist_get_node_type(object) == PLIST_DICT ? plist_dict_get_item(object, "$class") : nullptr;
            if (!classRef) {
                continue;
            }
            uint64_t classIndex = 0;
            plist_get_uid_val(classRef, &classIndex);
            // The class record is itself an entry of the table, and its "$classname" gives the
            // name; the first object in table order wins.
            plist_t classObject = plist_array_get_item(objects_, static_cast<uint32_t>(classIndex));
            if (text(plist_dict_get_item(classObject, "$classname")) == className) {
                return object;
            }
        }
        // Records which class was absent as a nonfatal failure.
        ADD_FAILURE() << "no object of class " << className;
        return nullptr;
    }

    platform::PlistHandle root_;
    plist_t objects_ = nullptr;
};

class NoteArchiveTest : public ModelTest {
protected:
    // A notebook with every field set: three pages, the second current, and
    // an element of each kind on the first.
    std::shared_ptr<Note> fullNotebook() {
        auto note = std::make_shared<Note>();
        // The fractional seconds check that dates round-trip exactly rather than being cut to
        // whole seconds.
        note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1355390700.5));
        note->setDateModified(platform::Date::dateWithTimeIntervalSince1970(1355400000.25));
        note->setNoteTitle(std::string("Trip to Lisbon"));
        // The notebook keeps the stored form of the passcode, never the digits.
        note->setPasscode(Note::storedFormOfPasscode("2468"));
        note->setCategoryIndex(3);
        note->setPaperIndex(5);
        note->setBackgroundFile("04_Business/Paper6.png");
        note->setBackgroundThumbFile("04_Business/Paper6_thumb.png");
        // A new Note already has one page, so these two calls give three; making the second page
        // current shows that the current page is restored as one of the read pages, not left as
        // the first by default.
        note->createPage();
        note->createPage();
        note->setCurrentPage(note->pages()[1]);

        auto& first = note->pages()[0];
        first->setClearPage(false);
        first->setFileName(std::string("Page_1355390700.500000.jpg"));
        first->setImageFilePath(std::string("/somewhere/Library/0.000000/Page_1355390700.500000.jpg"));

        // The painting's content names a file in the undo folder, and that file exists before the
        // element refers to it.
        const std::string snapshot = FilesUtils::getUndoFolder() + "/Undo1355390900.000000.png";
        model_test::writeFile(snapshot, std::string("pixels"));
        auto configuration = std::make_shared<TextBoxConfiguration>();
        configuration->setTextValue(std::string("Pack sunscreen"));
        configuration->setTextAligmentValue(2);
        configuration->setTextVerticalAligmentValue(1);
        configuration->setFontValue(platform::Font("Georgia-Bold", 18.5));
        configuration->setTextColor(platform::Color::fromRGBA(0.25, 0.5, 0.75, 1));
        for (auto [type, content] : std::vector<std::pair<std::int32_t, scribora::ElementContent>>{
                 {StoreElement::TextBox, configuration},
                 {StoreElement::Picture, std::string("1355390800.000000-image")},
                 {StoreElement::Painting, snapshot},
             }) {
            auto element = std::make_shared<StoreElement>();
            element->setElementType(type);
            // Multiplying by the type gives each element a different, fractional x, so the frames
            // stay distinct and any rounding on the way back would show.
            element->setElementFrame(platform::Rect(10.5 * type, 20, 300.25, 120));
            element->setElementContent(content);
            first->addElement(element);
        }
        return note;
    }
};

TEST_F(NoteArchiveTest, ANotebookReadsBackWithEveryValueAndTheSameCurrentPage) {
    const auto note = fullNotebook();
    const auto copy = read(archive(note));
    ASSERT_TRUE(copy);

    EXPECT_EQ(copy->noteTitle(), note->noteTitle());
    EXPECT_EQ(copy->noteID(), note->noteID());
    EXPECT_EQ(copy->passcode(), note->passcode());
    EXPECT_EQ(copy->categoryIndex(), 3);
    EXPECT_EQ(copy->paperIndex(), 5);
    EXPECT_EQ(copy->backgroundFile(), note->backgroundFile());
    EXPECT_EQ(copy->backgroundThumbFile(), note->backgroundThumbFile());
    EXPECT_EQ(copy->dateCreated(), note->dateCreated());
    EXPECT_EQ(copy->dateModified(), note->dateModified());
    // A notebook read from an archive does not count as new.
    EXPECT_FALSE(copy->isNewly());

    ASSERT_EQ(copy->pages().size(), 3u);
    // Compared by identity: the current page must be the very object at index 1 of the read list.
    EXPECT_EQ(copy->currentPage(), copy->pages()[1]);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& a = note->pages()[i];
        const auto& b = copy->pages()[i];
        EXPECT_EQ(b->clearPage(), a->clearPage());
        EXPECT_EQ(b->noteID(), a->noteID());
        EXPECT_EQ(b->createdDate(), a->createdDate());
        EXPECT_EQ(b->fileName(), a->fileName());
        EXPECT_EQ(b->imageFilePath(), a->imageFilePath());
        ASSERT_EQ(b->elements().size(), a->elements().size());
        for (std::size_t j = 0; j < a->elements().size(); ++j) {
            EXPECT_EQ(b->elements()[j]->elementType(), a->elements()[j]->elementType());
            EXPECT_EQ(b->elements()[j]->elementFrame(), a->elements()[j]->elementFrame());
            EXPECT_EQ(b->elements()[j]->contentFileName(), a->elements()[j]->contentFileName());
        }
    }
    const auto configuration = copy->pages()[0]->elements()[0]->textBoxConfiguration();
    const auto original = note->pages()[0]->elements()[0]->textBoxConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->textValue(), original->textValue());
    EXPECT_EQ(configuration->textAligmentValue(), 2);
    EXPECT_EQ(configuration->textVerticalAligmentValue(), 1);
    EXPECT_EQ(configuration->fontValue(), original->fontValue());
    EXPECT_EQ(configuration->textColor(), original->textColor());
}

TEST_F(NoteArchiveTest, RecordsAreWrittenUnderTheirClassNamesWithTheirKeysInOrder) {
    const RawArchive raw(archive(fullNotebook()));
    // The keys are compared in order, so reordering the encode calls of any record makes this test
    // fail.
    EXPECT_EQ(raw.keysOfClass("Note"),
              (std::vector<std::string>{"Pages", "Title", "ID", "CurrentPage", "Passcode", "CategoryIndex",
                                        "PaperIndex", "BackgroundFile", "BackgroundThumbFile", "DateCreated",
                                        "DateModified"}));
    EXPECT_EQ(raw.keysOfClass("Page"),
              (std::vector<std::string>{"ClearPage", "NoteID", "Elements", "ImageFilePath", "FileName",
                                        "CreatedDate"}));
    EXPECT_EQ(raw.keysOfClass("StoreElement"), (std::vector<std::string>{"Type", "Frame", "Content"}));
    EXPECT_EQ(raw.keysOfClass("TextBoxConfiguration"),
              (std::vector<std::string>{"TextValue", "TextAligmentValue", "TextVerticalAligmentValue",
                                        "FontValue", "TextColor"}));
    // Lists and dates are written under the Foundation class names, each with its single standard
    // key.
    EXPECT_EQ(raw.keysOfClass("NSMutableArray"), std::vector<std::string>{"NS.objects"});
    EXPECT_EQ(raw.keysOfClass("NSDate"), std::vector<std::string>{"NS.time"});
}

TEST_F(NoteArchiveTest, TheFrameIsStoredInTheRectangleTextForm) {
    auto note = std::make_shared<Note>();
    auto element = std::make_shared<StoreElement>();
    element->setElementType(StoreElement::Picture);
    element->setElementFrame(platform::Rect(12, 34.5, 200, 150));
    element->setElementContent(std::string("1.000000-image"));
    note->currentPage()->addElement(element);

    const RawArchive raw(archive(note));
    // The frame is stored as one string, with whole numbers written without decimals (12, 200) and
    // fractions kept (34.5).
    EXPECT_EQ(raw.textOf("StoreElement", "Frame"), "{{12, 34.5}, {200, 150}}");
    EXPECT_EQ(raw.textOf("StoreElement", "Content"), "1.000000-image");
}

TEST_F(NoteArchiveTest, MissingKeysReadAsNoneZeroOrNo) {
    // Builds a Note with only a page list: one keyless page and one page holding a keyless element
    // plus an element whose Content is a keyless TextBoxConfiguration; every other key is absent.
    const auto data = archive(record("Note", [](platform::KeyedArchiver& coder) {
        coder.encodeObject(platform::ArchiveValue::arrayWithItems({
                               record("Page", [](platform::KeyedArchiver&) {}),
                               record("Page",
                                      [](platform::KeyedArchiver& page) {
                                          page.encodeObject(
                                              platform::ArchiveValue::arrayWithItems(
                                                  {record("StoreElement", [](platform::KeyedArchiver&) {}),
                                                   record("StoreElement",
                                                          [](platform::KeyedArchiver& element) {
                                                              element.encodeObject(
                                                                  record("TextBoxConfiguration",
                                                                         [](platform::KeyedArchiver&) {}),
                                                                  "Content");
                                                          })}),
                                              "Elements");
                                      }),
                           }),
                           "Pages");
    }));
    const auto note = read(data);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->noteTitle(), std::nullopt);
    EXPECT_EQ(note->noteID(), 0.0);
    EXPECT_EQ(note->passcode(), std::nullopt);
    EXPECT_EQ(note->categoryIndex(), 0);
    EXPECT_EQ(note->paperIndex(), 0);
    // Unlike the title, which reads as no value, a missing background file reads as an empty
    // string.
    EXPECT_EQ(note->backgroundFile(), "");
    EXPECT_FALSE(note->dateCreated() || note->dateModified());
    ASSERT_EQ(note->pages().size(), 2u);
    // No "CurrentPage": the first page is current.
    EXPECT_EQ(note->currentPage(), note->pages()[0]);

    const auto& page = note->pages()[0];
    EXPECT_FALSE(page->clearPage());
    EXPECT_EQ(page->noteID(), 0.0);
    EXPECT_FALSE(page->createdDate() || page->fileName() || page->imageFilePath());
    // A page with neither a file name nor a path has no image to give.
    EXPECT_EQ(page->getPageImage(), std::nullopt);

    const auto& elements = note->pages()[1]->elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->elementType(), 0);
    EXPECT_EQ(elements[0]->elementFrame(), platform::Rect());
    // An element without "Content" holds the empty alternative, not an empty string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(elements[0]->elementContent()));
    const auto configuration = elements[1]->textBoxConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_FALSE(configuration->textValue() || configuration->fontValue() || configuration->textColor());
    EXPECT_EQ(configuration->textAligmentValue(), 0);
    EXPECT_EQ(configuration->textVerticalAligmentValue(), 0);
}

TEST_F(NoteArchiveTest, ANotebookIsNeverReadWithoutAPageToShow) {
    // A page with NoteID 7 that is not in the list, used as a current page pointing outside the
    // notebook's pages.
    const auto foreignPage =
        record("Page", [](platform::KeyedArchiver& coder) { coder.encodeDouble(7, "NoteID"); });
    struct Case {
        const char* name;
        std::function<void(platform::KeyedArchiver&)> encode;
        std::size_t pages;
        double currentNoteID;
    };
    // In each case, the read notebook has one page and that page is current. With no list or an
    // empty list, the added page takes the notebook's ID, 42. When the current page is outside the
    // list, the first listed page replaces it, so the current page's NoteID is 1, not 7.
    for (const Case& c : std::vector<Case>{
             {"no page list", [](platform::KeyedArchiver& coder) { coder.encodeDouble(42, "ID"); }, 1, 42},
             {"an empty page list",
              [](platform::KeyedArchiver& coder) {
                  coder.encodeObject(platform::ArchiveValue::arrayWithItems({}), "Pages");
                  coder.encodeDouble(42, "ID");
              },
              1, 42},
             {"a current page outside the list",
              [&](platform::KeyedArchiver& coder) {
                  coder.encodeObject(
                      platform::ArchiveValue::arrayWithItems({record(
                          "Page", [](platform::KeyedArchiver& page) { page.encodeDouble(1, "NoteID"); })}),
                      "Pages");
                  coder.encodeObject(foreignPage, "CurrentPage");
              },
              1, 1},
         }) {
        const auto note = read(archive(record("Note", c.encode)));
        ASSERT_TRUE(note) << c.name;
        ASSERT_EQ(note->pages().size(), c.pages) << c.name;
        EXPECT_EQ(note->currentPage(), note->pages()[0]) << c.name;
        EXPECT_EQ(note->currentPage()->noteID(), c.currentNoteID) << c.name;
    }
    // The new page of an empty notebook is a clear one.
    const auto empty = read(archive(record("Note", [](platform::KeyedArchiver&) {})));
    ASSERT_TRUE(empty);
    // The page added to a notebook that had none is a clear page.
    EXPECT_TRUE(empty->currentPage()->clearPage());
}

TEST_F(NoteArchiveTest, ValuesOfTheWrongKindMakeTheArchiveUnreadable) {
    // Three wrong kinds: Pages as a string, a page list holding a string, and the title as an
    // integer; each makes the whole read return null rather than a partial notebook.
    for (const auto& encode : std::vector<std::function<void(platform::KeyedArchiver&)>>{
             [](platform::KeyedArchiver& coder) { coder.encodeObject(std::string("pages"), "Pages"); },
             [](platform::KeyedArchiver& coder) {
                 coder.encodeObject(platform::ArchiveValue::arrayWithItems({std::string("page")}), "Pages");
             },
             [](platform::KeyedArchiver& coder) { coder.encodeInt32(5, "Title"); },
         }) {
        EXPECT_EQ(read(archive(record("Note", encode))), nullptr);
    }
    // Another root object is not a notebook.
    EXPECT_EQ(read(archive(std::string("just text"))), nullptr);
}

TEST_F(NoteArchiveTest, APlainPasscodeOfAnOlderVersionBecomesAStoredForm) {
    // An archive placed in the data folder, the same way a notebook file sits there, so that
    // loading from disk picks it up.
    const std::string path = FilesUtils::getDataFolder() + "/1355390700.000000";
    model_test::writeFile(path, archive(record("Note", [](platform::KeyedArchiver& coder) {
                              coder.encodeObject(std::string("Old"), "Title");
                              coder.encodeObject(std::string("4321"), "Passcode");
                          })));

    // Loading turns the plain digits into the stored form; the checks below show that the form
    // verifies only the old digits.
    const auto notes = FilesUtils::getNotesFromDisk();
    ASSERT_EQ(notes.size(), 1u);
    const auto& passcode = notes[0]->passcode();
    ASSERT_TRUE(passcode);
    EXPECT_TRUE(Note::isStoredFormOfPasscode(*passcode));
    EXPECT_TRUE(Note::passcodeMatchesStoredForm("4321", *passcode));
    EXPECT_FALSE(Note::passcodeMatchesStoredForm("1234", *passcode));

    // The archive on disk no longer holds the digits.
    const auto reread = read(model_test::readFile(path));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->passcode(), passcode);
    EXPECT_EQ(reread->noteTitle(), "Old");

    // A notebook without a passcode stays unprotected.
    auto open = std::make_shared<Note>();
    // A notebook without a passcode round-trips with no passcode, rather than with a stored form
    // of an empty one.
    EXPECT_EQ(read(archive(open))->passcode(), std::nullopt);
}

} // namespace
