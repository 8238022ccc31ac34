#pragma once
// The note store's two calls in the Thrift binary protocol: the request
// bodies of listNotebooks and createNote, and the decoding of their replies
// (the result, one of the service's exceptions, or an application exception).

#include "platform/services/NoteStoreTypes.h"

#include <string_view>
#include <variant>
#include <vector>

namespace platform::notestore {

template <typename T> using Result = std::variant<T, Failure>;

Bytes encodeListNotebooks(std::string_view authenticationToken, std::int32_t sequenceId);
Bytes encodeCreateNote(std::string_view authenticationToken, const Note& note, std::int32_t sequenceId);

Result<std::vector<Notebook>> decodeListNotebooksReply(const Bytes& reply, std::int32_t sequenceId);
Result<Note> decodeCreateNoteReply(const Bytes& reply, std::int32_t sequenceId);

} // namespace platform::notestore

namespace platform::thrift {
class BinaryReader;
class BinaryWriter;
} // namespace platform::thrift

namespace platform::notestore {

// The structs alone (a Note with its resources), for the calls above and
// for a note store that reads them.
void writeNote(thrift::BinaryWriter& writer, const Note& note);
bool readNote(thrift::BinaryReader& reader, Note& note);
bool readNotebook(thrift::BinaryReader& reader, Notebook& notebook);

} // namespace platform::notestore
