/*
 * Builds a notebook-shaped object graph (note, pages, elements, text boxes) whose classes each
 * write their fields under fixed string keys and rebuild themselves from those keys in a static
 * decode factory. registerSampleClasses binds each class's first archive class name to its
 * factory, so it must run on a registry before an unarchiver can rebuild these objects.
 * makeNotebook fills the graph with repeatable content derived from the note ID, and points
 * currentPage at an object that is also in pages, so one page is reached twice in the graph.
 */
#pragma once
// A notebook-like object graph for archive tests and the benchmark: classes of
// their own with texts, rectangle texts, numbers, dates, fonts, colours and a
// shared current page, archived under the keys a notebook uses.

#include "platform/foundation/ArchiveClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace archive_test {

using platform::ArchiveDate;
using platform::ArchivedColor;
using platform::ArchiveValue;
using platform::FontDescription;

// A text box configuration; an absent font or colour is written as an empty ArchiveValue under its
// key rather than being skipped.
struct SampleTextBox : platform::Archivable {
    std::string text;
    std::int32_t alignment = 0;
    std::int32_t verticalAlignment = 0;
    std::optional<FontDescription> font;
    std::optional<ArchivedColor> color;

    // The first name must equal the name passed to registerClass for this type
    // ("TextBoxConfiguration"), with "NSObject" following it.
    std::vector<std::string> archiveClassNames() const override {
        return {"TextBoxConfiguration", "NSObject"};
    }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        // Each key here must match the key read back in decode character for character, including
        // the spelling of the two alignment keys.
        coder.encodeString(text, "TextValue");
        coder.encodeInt32(alignment, "TextAligmentValue");
        coder.encodeInt32(verticalAlignment, "TextVerticalAligmentValue");
        coder.encodeObject(font ? ArchiveValue(*font) : ArchiveValue(), "FontValue");
        coder.encodeObject(color ? ArchiveValue(*color) : ArchiveValue(), "TextColor");
    }
    static std::shared_ptr<platform::Archivable> decode(platform::KeyedUnarchiver& coder) {
        auto box = std::make_shared<SampleTextBox>();
        // A missing or non-string "TextValue" becomes an empty string, because decodeString yields
        // an optional.
        box->text = coder.decodeString("TextValue").value_or("");
        box->alignment = coder.decodeInt32("TextAligmentValue");
        box->verticalAlignment = coder.decodeInt32("TextVerticalAligmentValue");
        box->font = coder.decodeFont("FontValue");
        box->color = coder.decodeColor("TextColor");
        return box;
    }
};

struct SampleElement : platform::Archivable {
    std::int32_t type = 0;
    std::string frame;
    // decodeObject on the other side returns a plain ArchiveValue, so both kinds of content come
    // back without a type check and the caller must tell them apart.
    ArchiveValue content; // a SampleTextBox or a file name

    std::vector<std::string> archiveClassNames() const override { return {"StoreElement", "NSObject"}; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeInt32(type, "Type");
        coder.encodeString(frame, "Frame");
        coder.encodeObject(content, "Content");
    }
    static std::shared_ptr<platform::Archivable> decode(platform::KeyedUnarchiver& coder) {
        auto element = std::make_shared<SampleElement>();
        element->type = coder.decodeInt32("Type");
        element->frame = coder.decodeString("Frame").value_or("");
        element->content = coder.decodeObject("Content");
        return element;
    }
};

struct SamplePage : platform::Archivable {
    bool clearPage = true;
    double noteID = 0;
    std::vector<std::shared_ptr<SampleElement>> elements;
    std::optional<std::string> imageFilePath;
    std::optional<std::string> fileName;
    std::optional<ArchiveDate> createdDate;

    std::vector<std::string> archiveClassNames() const override { return {"Page", "NSObject"}; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeBool(clearPage, "ClearPage");
        coder.encodeDouble(noteID, "NoteID");
        // The vector of shared pointers is wrapped with arrayOf, which
        // decodeArrayOf<SampleElement> unwraps on the decode side.
        coder.encodeObject(ArchiveValue::arrayOf(elements), "Elements");
        // Optional strings go to encodeObject as they are, while the optional date is turned into
        // an ArchiveValue by hand, empty when unset.
        coder.encodeObject(imageFilePath, "ImageFilePath");
        coder.encodeObject(fileName, "FileName");
        coder.encodeObject(createdDate ? ArchiveValue(*createdDate) : ArchiveValue(), "CreatedDate");
    }
    static std::shared_ptr<platform::Archivable> decode(platform::KeyedUnarchiver& coder) {
        auto page = std::make_shared<SamplePage>();
        page->clearPage = coder.decodeBool("ClearPage");
        page->noteID = coder.decodeDouble("NoteID");
        page->elements = coder.decodeArrayOf<SampleElement>("Elements");
        page->imageFilePath = coder.decodeString("ImageFilePath");
        page->fileName = coder.decodeString("FileName");
        page->createdDate = coder.decodeDate("CreatedDate");
        return page;
    }
};

struct SampleNote : platform::Archivable {
    std::vector<std::shared_ptr<SamplePage>> pages;
    std::optional<std::string> title;
    double noteID = 0;
    std::shared_ptr<SamplePage> currentPage;
    std::optional<std::string> passcode;
    std::int32_t categoryIndex = 0;
    std::int32_t paperIndex = 0;
    std::optional<std::string> backgroundFile;
    std::optional<std::string> backgroundThumbFile;
    std::optional<ArchiveDate> dateCreated;
    std::optional<ArchiveDate> dateModified;
    // Holds any value; when it is empty the "Extras" key is left out of the archive altogether.
    ArchiveValue extras; // anything else, written last under "Extras"

    std::vector<std::string> archiveClassNames() const override { return {"Note", "NSObject"}; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeObject(ArchiveValue::arrayOf(pages), "Pages");
        coder.encodeObject(title, "Title");
        coder.encodeDouble(noteID, "ID");
        // This pointer may be one of the entries in pages, so the same page object is passed to
        // the archiver a second time here.
        coder.encodeObject(currentPage, "CurrentPage");
        coder.encodeObject(passcode, "Passcode");
        coder.encodeInt32(categoryIndex, "CategoryIndex");
        coder.encodeInt32(paperIndex, "PaperIndex");
        coder.encodeObject(backgroundFile, "BackgroundFile");
        coder.encodeObject(backgroundThumbFile, "BackgroundThumbFile");
        coder.encodeObject(dateCreated ? ArchiveValue(*dateCreated) : ArchiveValue(), "DateCreated");
        coder.encodeObject(dateModified ? ArchiveValue(*dateModified) : ArchiveValue(), "DateModified");
        if (!extras.isNone())
            coder.encodeObject(extras, "Extras");
    }
    static std::shared_ptr<platform::Archivable> decode(platform::KeyedUnarchiver& coder) {
        auto note = std::make_shared<SampleNote>();
        note->pages = coder.decodeArrayOf<SamplePage>("Pages");
        note->title = coder.decodeString("Title");
        note->noteID = coder.decodeDouble("ID");
        // Decoded with the SamplePage type asked for, unlike "Extras", which comes back as an
        // untyped ArchiveValue.
        note->currentPage = coder.decodeObjectOfClass<SamplePage>("CurrentPage");
        note->passcode = coder.decodeString("Passcode");
        note->categoryIndex = coder.decodeInt32("CategoryIndex");
        note->paperIndex = coder.decodeInt32("PaperIndex");
        note->backgroundFile = coder.decodeString("BackgroundFile");
        note->backgroundThumbFile = coder.decodeString("BackgroundThumbFile");
        note->dateCreated = coder.decodeDate("DateCreated");
        note->dateModified = coder.decodeDate("DateModified");
        // Read even when encode skipped the key, so the result for an empty extras depends on what
        // decodeObject gives for a missing key.
        note->extras = coder.decodeObject("Extras");
        return note;
    }
};

// Class names here must match the first entry of each type's archiveClassNames, or decoding cannot
// find a factory for that class.
inline void registerSampleClasses(platform::ArchiveClassRegistry& registry) {
    registry.registerClass("Note", SampleNote::decode);
    registry.registerClass("Page", SamplePage::decode);
    registry.registerClass("StoreElement", SampleElement::decode);
    registry.registerClass("TextBoxConfiguration", SampleTextBox::decode);
}

// A notebook of pageCount pages, each with a text box, a picture and a
// painting; the current page is one of the pages.
inline std::shared_ptr<SampleNote> makeNotebook(int pageCount) {
    auto note = std::make_shared<SampleNote>();
    note->title = "Notebook";
    // Doubles as seconds since 1970 for the dates below; dateModified is one hour (3600 seconds)
    // after dateCreated.
    note->noteID = 1700000000.25;
    note->categoryIndex = 2;
    note->paperIndex = 5;
    note->backgroundFile = "03_Lifestyle/paper_05.png";
    note->backgroundThumbFile = "03_Lifestyle/thumb_05.png";
    note->dateCreated = ArchiveDate::fromTimeIntervalSince1970(note->noteID);
    note->dateModified = ArchiveDate::fromTimeIntervalSince1970(note->noteID + 3600);
    for (int i = 0; i < pageCount; ++i) {
        auto page = std::make_shared<SamplePage>();
        // Each page is one second later than the one before: page 0 at 1700000000.25, page 2 at
        // 1700000002.25.
        const double created = note->noteID + i;
        page->clearPage = false;
        page->noteID = note->noteID;
        page->createdDate = ArchiveDate::fromTimeIntervalSince1970(created);
        // std::to_string prints six decimals, so page 0 becomes "Page_1700000000.250000.jpg".
        page->fileName = "Page_" + std::to_string(created) + ".jpg";
        // The directory name is the note ID in that same six-decimal form.
        page->imageFilePath = "/home/user/.local/share/scribora/Library/1700000000.250000/" + *page->fileName;

        auto box = std::make_shared<SampleTextBox>();
        box->text = "Page " + std::to_string(i) + " notes";
        // Alignment cycles 0, 1, 2 and vertical alignment 1, 2, 0 over pages 0, 1, 2.
        box->alignment = i % 3;
        box->verticalAlignment = (i + 1) % 3;
        box->font = FontDescription{"Helvetica-Bold", "Helvetica", 17, false};
        box->color = ArchivedColor{0.2, 0.4, 0.6, 1};
        auto text = std::make_shared<SampleElement>();
        // Element types: 0 holds a text box object, while 1 and 2 hold plain strings.
        text->type = 0;
        // The frame's y moves with the page, e.g. "{{40, 61}, {300, 80}}" for page 1.
        text->frame = "{{40, " + std::to_string(60 + i) + "}, {300, 80}}";
        text->content = ArchiveValue(box);

        auto picture = std::make_shared<SampleElement>();
        picture->type = 1;
        picture->frame = "{{100, 300}, {240, 180}}";
        // For page 0 this is "1700000000.750000-image".
        picture->content = std::to_string(created + 0.5) + "-image";

        auto painting = std::make_shared<SampleElement>();
        painting->type = 2;
        painting->frame = "{{0, 0}, {768, 1024}}";
        // For page 0 this is "PaintImage-1700000001.000000", since 0.25 + 0.75 gives a whole
        // second.
        painting->content = "PaintImage-" + std::to_string(created + 0.75);

        page->elements = {text, picture, painting};
        note->pages.push_back(page);
    }
    if (!note->pages.empty())
        note->currentPage = note->pages[note->pages.size() / 2];
    return note;
}

} // namespace archive_test
