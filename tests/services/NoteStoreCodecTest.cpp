/*
 * Checks the note store's Thrift binary codec. The createNote and listNotebooks calls are compared
 * byte for byte against hex laid out by hand, a note is written and read back, good and failed
 * replies are decoded, and the reader's bound on nesting is tested. Expected bytes are written as
 * spaced, annotated hex and turned into Bytes by hex(). Each reply decoder takes the sequence
 * number its call was sent with and returns a variant holding either the value or a Failure with a
 * kind and an error code.
 */
#include "platform/services/NoteStoreCodec.h"
#include "platform/security/Encoding.h"
#include "platform/services/ThriftBinary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform::notestore;
using platform::Bytes;

// Drops spaces and newlines so expected bytes can be laid out field by field with comments beside
// them; the parsed optional is dereferenced unchecked, so every literal must hold only hex digits
// once spacing is gone.
Bytes hex(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\n') {
            digits += c;
        }
    }
    return *platform::bytesFromHex(digits);
}

// One note shared by the encoding, fill-in-place and read-back tests, with a single resource
// carrying data, a mime type and a file name.
Note sampleNote() {
    Note note;
    note.title = "Hi";
    note.content = "C";
    note.created = 1797238800000;
    note.notebookGuid = "nb";
    Resource resource;
    // The size field is 3, equal to the length of the "abc" body; the fill-in-place test relies on
    // this when it expects to be asked for 3 bytes.
    resource.data = Data{Bytes{0x01, 0x02}, 3, platform::bytesOf("abc")};
    resource.mime = "image/jpg";
    resource.attributes = ResourceAttributes{"p.jpg"};
    note.resources.push_back(resource);
    return note;
}

TEST(NoteStoreCodec, CreateNoteCallBytes) {
    const Bytes expected =
        hex("80010001 0000000a 6372656174654e6f7465 00000007" // call "createNote", sequence 7
            "0b0001 00000001 54"                              // 1: token "T"
            "0c0002"                                          // 2: note
            "  0b0002 00000002 4869"                          //   title "Hi"
            "  0b0003 00000001 43"                            //   content "C"
            "  0a0006 000001a273c7be80"                       //   created
            "  0b000b 00000002 6e62"                          //   notebookGuid "nb"
            "  0f000d 0c 00000001"                            //   resources: one struct
            "    0c0003"                                      //     data
            "      0b0001 00000002 0102"                      //       bodyHash
            "      080002 00000003"                           //       size
            "      0b0003 00000003 616263"                    //       body
            "    00"
            "    0b0004 00000009 696d6167652f6a7067"   //     mime "image/jpg"
            "    0c000b 0b000a 00000005 702e6a7067 00" //     attributes.fileName "p.jpg"
            "  00"                                     //   end of resource
            "  00"                                     //   end of note
            "00");                                     // end of arguments
    // Comparing hex strings rather than raw Bytes makes a mismatch print as readable digits.
    EXPECT_EQ(platform::hexString(encodeCreateNote("T", sampleNote(), 7)), platform::hexString(expected));
}

TEST(NoteStoreCodec, ABodyFilledInPlaceGivesTheSameCall) {
    Note withoutBody = sampleNote();
    // With the body gone, the encoder can only learn how many bytes to ask for from the Data's
    // size field, which is why `asked` must come out as 3.
    withoutBody.resources[0].data->body.reset();
    std::size_t asked = 0;
    const auto filled = encodeCreateNote("T", withoutBody, 7, [&](std::uint8_t* into, std::size_t size) {
        asked = size;
        std::memcpy(into, "abc", size);
        return true;
    });
    ASSERT_TRUE(filled);
    EXPECT_EQ(asked, 3u);
    EXPECT_EQ(platform::hexString(*filled), platform::hexString(encodeCreateNote("T", sampleNote(), 7)));
    // A fill callback that reports failure makes the whole encoding fail, not just the body.
    EXPECT_FALSE(encodeCreateNote("T", withoutBody, 7, [](std::uint8_t*, std::size_t) { return false; }));
    // A body already in the note is written as it is; `fill` is not asked.
    EXPECT_EQ(encodeCreateNote("T", sampleNote(), 7, [](std::uint8_t*, std::size_t) { return false; }),
              encodeCreateNote("T", sampleNote(), 7));
}

// Token "T" and sequence 2; the call's only argument is the token, so the struct ends right after
// it.
TEST(NoteStoreCodec, ListNotebooksCallBytes) {
    EXPECT_EQ(platform::hexString(encodeListNotebooks("T", 2)),
              platform::hexString(hex("80010001 0000000d 6c6973744e6f7465626f6f6b73 00000002"
                                      "0b0001 00000001 54 00")));
}

// Write and read go through the same BinaryWriter and BinaryReader, so this checks that each
// field's id and type agree in both directions; atEnd shows readNote consumed exactly what
// writeNote produced.
TEST(NoteStoreCodec, NoteReadsBackWhatWasWritten) {
    Bytes bytes;
    platform::thrift::BinaryWriter writer(bytes);
    writeNote(writer, sampleNote());
    platform::thrift::BinaryReader reader(bytes);
    Note note;
    ASSERT_TRUE(readNote(reader, note));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(note.title, "Hi");
    EXPECT_EQ(note.created, 1797238800000);
    EXPECT_EQ(note.notebookGuid, "nb");
    ASSERT_EQ(note.resources.size(), 1u);
    EXPECT_EQ(note.resources[0].mime, "image/jpg");
    EXPECT_EQ(note.resources[0].data->body, platform::bytesOf("abc"));
    EXPECT_EQ(note.resources[0].attributes->fileName, "p.jpg");
}

// Two notebooks, the first with fields the client does not model (a bool,
// a nested struct, a list of strings), which it skips.
const char* kNotebooksReply = "80010002 0000000d 6c6973744e6f7465626f6f6b73 00000002"
                              "0f0000 0c 00000002"
                              "  0b0001 00000002 6731"              // guid "g1"
                              "  020004 01"                         // defaultNotebook
                              "  0c0005 0a0001 0000000000000001 00" // a struct
                              "  0f0006 0b 00000001 00000001 78"    // a list
                              "  0b0002 00000003 4f6e65"            // name "One"
                              "  00"
                              "  0b0001 00000002 6732 00" // guid "g2"
                              "00";

TEST(NoteStoreCodec, NotebooksReplyKeepsOrderAndSkipsUnknownFields) {
    // The 2 is the sequence number expected in the reply header; a different one is a Protocol
    // failure, as the "another sequence" case below shows.
    const auto result = decodeListNotebooksReply(hex(kNotebooksReply), 2);
    ASSERT_TRUE(std::holds_alternative<std::vector<Notebook>>(result));
    const auto& list = std::get<std::vector<Notebook>>(result);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].guid, "g1");
    EXPECT_EQ(list[0].name, "One");
    EXPECT_EQ(list[1].guid, "g2");
    // The second notebook has only a guid, so its name optional stays empty.
    EXPECT_FALSE(list[1].name);
}

// Each malformed or exceptional reply must come back as a Failure. Only user and system exceptions
// carry an error code from the reply; every other case expects the code to be 0.
TEST(NoteStoreCodec, FailedReplies) {
    struct Case {
        const char* name;
        std::string bytes;
        Failure::Kind kind;
        std::int32_t code;
    };
    const std::string header = "80010002 0000000d 6c6973744e6f7465626f6f6b73 00000002";
    const std::string full = kNotebooksReply;
    // "cut short" removes the last 40 hex digits (20 bytes), and "a length past the end" declares
    // element counts and string lengths far larger than the bytes that follow; both must end in a
    // Protocol failure.
    const Case cases[] = {
        {"user exception, expired token", header + "0c0001 080001 00000009 0b0002 00000005 746f6b656e 00 00",
         Failure::Kind::User, 9},
        {"system exception", header + "0c0002 080001 00000013 00 00", Failure::Kind::System, 19},
        {"application exception",
         "80010003 0000000d 6c6973744e6f7465626f6f6b73 00000002 0b0001 00000001 78 080002 00000001 00",
         Failure::Kind::Protocol, 0},
        {"another sequence", "80010002 0000000d 6c6973744e6f7465626f6f6b73 00000003 00",
         Failure::Kind::Protocol, 0},
        {"no result", header + "00", Failure::Kind::Protocol, 0},
        {"cut short", full.substr(0, full.size() - 40), Failure::Kind::Protocol, 0},
        {"a length past the end", header + "0f0000 0c 7fffffff 0b0001 7ffffff0 00", Failure::Kind::Protocol,
         0},
        {"not Thrift", "3c68746d6c3e", Failure::Kind::Protocol, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decodeListNotebooksReply(hex(c.bytes), 2);
        ASSERT_TRUE(std::holds_alternative<Failure>(result));
        EXPECT_EQ(std::get<Failure>(result).kind, c.kind);
        EXPECT_EQ(std::get<Failure>(result).errorCode, c.code);
    }
}

TEST(NoteStoreCodec, CreateNoteReplyGivesTheStoredNote) {
    const auto reply = hex("80010002 0000000a 6372656174654e6f7465 00000005"
                           "0c0000 0b0001 00000003 677569 0b0002 00000002 4869 00 00");
    // The stored note comes from the reply's success field, and here only its guid is checked.
    const auto result = decodeCreateNoteReply(reply, 5);
    ASSERT_TRUE(std::holds_alternative<Note>(result));
    EXPECT_EQ(std::get<Note>(result).guid, "gui");
    // The same bytes checked against sequence 6 fail, because the reply carries 5.
    EXPECT_TRUE(std::holds_alternative<Failure>(decodeCreateNoteReply(reply, 6)));
}

} // namespace

// Lists, sets and structures nested in one another: within the reader's bound
// they are skipped whole; past it the reader stops, however deep the bytes go
// (a reply of a million levels would otherwise overflow the stack).
TEST(ThriftBinaryReader, NestingPastItsBoundStopsTheReader) {
    using platform::thrift::BinaryReader;
    using platform::thrift::Type;
    // One row per container type; `levels` counts every value in the nest, the innermost included.
    struct Case {
        Type type;
        const char* level; // a value holding one value, the next level
        const char* innermost;
        const char* close; // after each level's content
        int levels;
        bool skipped;
    };
    // These rows put the bound between 33 and 34 levels for both lists and structs; a set or map
    // 40 deep is refused too.
    const Case cases[] = {
        {Type::List, "0f00000001", "0800000000", "", 20, true},
        {Type::List, "0f00000001", "0800000000", "", 33, true},
        {Type::List, "0f00000001", "0800000000", "", 34, false},
        {Type::List, "0f00000001", "0800000000", "", 300000, false},
        {Type::Set, "0e00000001", "0800000000", "", 40, false},
        {Type::Struct, "0c0001", "00", "00", 20, true},
        {Type::Struct, "0c0001", "00", "00", 33, true},
        {Type::Struct, "0c0001", "00", "00", 34, false},
        {Type::Struct, "0c0001", "00", "00", 300000, false},
        {Type::Map, "0b0d00000001 00000000", "0b0800000000", "", 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " x" + std::to_string(c.levels));
        // `levels` values in all, each but the innermost holding the next.
        std::string text;
        // levels - 1 openers, then the innermost value, then levels - 1 closes. For a struct of 3
        // levels that is two "0c0001", one "00", then two "00" stop bytes. List openers state
        // their element count up front, so their close is empty.
        for (int i = 1; i < c.levels; ++i) {
            text += c.level;
        }
        text += c.innermost;
        for (int i = 1; i < c.levels; ++i) {
            text += c.close;
        }
        const Bytes bytes = hex(text);
        BinaryReader reader(bytes);
        // The return of skip and the reader's ok() must agree, so refusing a nest that is too deep
        // leaves the reader in its failed state.
        EXPECT_EQ(reader.skip(c.type), c.skipped);
        EXPECT_EQ(reader.ok(), c.skipped);
        if (c.skipped) {
            // On success the whole nest must be consumed, not just its outer level.
            EXPECT_TRUE(reader.atEnd());
        }
    }
}
