#pragma once
// The note store's two calls in the Thrift binary protocol: the request
// bodies of listNotebooks and createNote, and the decoding of their replies
// (the result, one of the service's exceptions, or an application exception).

#include "platform/services/NoteStoreTypes.h"

#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::notestore {

template <typename T> using Result = std::variant<T, Failure>;

Bytes encodeListNotebooks(std::string_view authenticationToken, std::int32_t sequenceId);
Bytes encodeCreateNote(std::string_view authenticationToken, const Note& note, std::int32_t sequenceId);
// Writes a body of `size` bytes straight into the call's buffer at `into`.
using BodyFill = std::function<bool(std::uint8_t* into, std::size_t size)>;
// The same call, where the first resource whose data has a size but no body
// gets its body from `fill`: a large body is held once, in the call. None
// when `fill` fails.
std::optional<Bytes> encodeCreateNote(std::string_view authenticationToken, const Note& note,
                                      std::int32_t sequenceId, const BodyFill& fill);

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
