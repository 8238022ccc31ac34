// The note store's replies in the Thrift binary protocol: any reply decodes
// to a result or a failure, and a note that was read writes back as bytes
// that read whole as the same note.

#include "platform/services/NoteStoreCodec.h"
#include "platform/services/ThriftBinary.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace platform;

namespace {

Bytes written(const notestore::Note& note) {
    Bytes out;
    thrift::BinaryWriter writer(out);
    notestore::writeNote(writer, note);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes reply(data, data + size);
    // The seeds answer call 1.
    notestore::decodeListNotebooksReply(reply, 1);
    const auto created = notestore::decodeCreateNoteReply(reply, 1);
    if (const auto* note = std::get_if<notestore::Note>(&created)) {
        const Bytes once = written(*note);
        thrift::BinaryReader reader(once);
        notestore::Note again;
        fuzz::require(notestore::readNote(reader, again) && reader.atEnd(),
                      "a written note reads back whole");
        fuzz::require(written(again) == once, "a note reads back the same");
    }
    // Any value of any type skips within its bytes or stops the reader.
    if (size > 0) {
        thrift::BinaryReader reader(data + 1, size - 1);
        const bool skipped = reader.skip(static_cast<thrift::Type>(data[0] & 0x0F));
        fuzz::require(skipped == reader.ok(), "a skip that fails stops the reader");
    }
    return 0;
}
