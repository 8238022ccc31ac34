/*
 * Encodes the note store's listNotebooks and createNote calls as Thrift binary messages and
 * decodes their replies into Result values. Every reader is built on readStruct, which walks
 * fields until Stop and hands each one to a lambda that answers Read, Unknown (skipped) or Bad
 * (abort). decodeReply checks the message name, sequence id and type, then takes field 0 of the
 * result struct or one of three exception fields. For createNote, one resource body can be left as
 * a zero-filled hole in the message buffer. A fill callback writes that hole after everything else
 * is encoded, so the bytes land in the buffer directly.
 */
#include "platform/services/NoteStoreCodec.h"

#include "platform/services/ThriftBinary.h"

#include <functional>

namespace platform::notestore {

using thrift::BinaryReader;
using thrift::BinaryWriter;
using thrift::MessageType;
using thrift::Type;

namespace {

constexpr const char* kListNotebooks = "listNotebooks";
constexpr const char* kCreateNote = "createNote";

// Argument and result field ids of the two calls.
constexpr std::int16_t kTokenArgument = 1;
constexpr std::int16_t kNoteArgument = 2;
// Field 0 of a result struct carries the return value. Fields 1 to 3 are the declared exceptions,
// which decodeReply maps to User, System and NotFound.
constexpr std::int16_t kSuccess = 0;
constexpr std::int16_t kUserException = 1;
constexpr std::int16_t kSystemException = 2;
constexpr std::int16_t kNotFoundException = 3;

// What a field reader did with one field.
enum class Field { Read, Unknown, Bad };

// An unknown field is Unknown whatever readWell says; a known one is Read or Bad. The
// nested-struct readers here pass known as true.
Field readIf(bool known, bool readWell) {
    return !known ? Field::Unknown : readWell ? Field::Read : Field::Bad;
}

// Reads the fields of one struct, handing each to `field`; fields it does
// not know are skipped.
bool readStruct(BinaryReader& reader, const std::function<Field(Type, std::int16_t)>& field) {
    // Stops with false at a malformed field header, a Bad field, an Unknown field the reader
    // cannot skip, or a reader left in error after any field. Reaching Stop returns the reader's
    // overall state.
    for (;;) {
        Type type{};
        std::int16_t id = 0;
        if (!reader.readFieldBegin(type, id)) {
            return false;
        }
        if (type == Type::Stop) {
            return reader.ok();
        }
        const auto outcome = field(type, id);
        if (outcome == Field::Bad || (outcome == Field::Unknown && !reader.skip(type))) {
            return false;
        }
        if (!reader.ok()) {
            return false;
        }
    }
}

// Room left in the call's buffer for a body that is written afterwards.
struct BodyHole {
    // out is the message buffer. offset and size mark the zeroed bytes that the fill later
    // overwrites, and placed limits each message to one hole.
    Bytes& out;
    std::size_t offset = 0;
    std::size_t size = 0;
    bool placed = false;
};

void writeData(BinaryWriter& writer, const Data& data, BodyHole* hole) {
    if (data.bodyHash) {
        writer.binaryField(1, *data.bodyHash);
    }
    if (data.size) {
        writer.i32Field(2, *data.size);
    }
    if (data.body) {
        writer.binaryField(3, *data.body);
    } else if (hole && !hole->placed && data.size && *data.size >= 0) {
        writer.fieldBegin(Type::String, 3);
        writer.writeI32(*data.size);
        hole->placed = true;
        hole->offset = hole->out.size();
        hole->size = static_cast<std::size_t>(*data.size);
        hole->out.resize(hole->offset + hole->size);
    }
    writer.fieldStop();
}

void writeResource(BinaryWriter& writer, const Resource& resource, BodyHole* hole) {
    if (resource.data) {
        // Field 3 is the nested Data struct, which writeData closes with its own stop.
        writer.fieldBegin(Type::Struct, 3);
        writeData(writer, *resource.data, hole);
    }
    if (resource.mime) {
        writer.stringField(4, *resource.mime);
    }
    if (resource.attributes) {
        writer.fieldBegin(Type::Struct, 11);
        if (resource.attributes->fileName) {
            writer.stringField(10, *resource.attributes->fileName);
        }
        writer.fieldStop();
    }
    writer.fieldStop();
}

bool readData(BinaryReader& reader, Data& data) {
    // The ids mirror writeData: 1 is the hash, 2 the size, 3 the body. A known id with an
    // unexpected type falls to Unknown and is skipped rather than failing the struct.
    return readStruct(reader, [&](Type type, std::int16_t id) {
        if (id == 1 && type == Type::String) {
            data.bodyHash = reader.readBinary();
        } else if (id == 2 && type == Type::I32) {
            data.size = reader.readI32();
        } else if (id == 3 && type == Type::String) {
            data.body = reader.readBinary();
        } else {
            return Field::Unknown;
        }
        return Field::Read;
    });
}

bool readAttributes(BinaryReader& reader, ResourceAttributes& attributes) {
    return readStruct(reader, [&](Type type, std::int16_t id) {
        if (id == 10 && type == Type::String) {
            attributes.fileName = reader.readString();
            return Field::Read;
        }
        return Field::Unknown;
    });
}

bool readResource(BinaryReader& reader, Resource& resource) {
    return readStruct(reader, [&](Type type, std::int16_t id) {
        if (id == 3 && type == Type::Struct) {
            // Emplaced before reading, so a failed nested read leaves a partial Data behind, turns
            // this field Bad and fails the whole resource.
            resource.data.emplace();
            return readIf(true, readData(reader, *resource.data));
        }
        if (id == 4 && type == Type::String) {
            resource.mime = reader.readString();
            return Field::Read;
        }
        if (id == 11 && type == Type::Struct) {
            resource.attributes.emplace();
            return readIf(true, readAttributes(reader, *resource.attributes));
        }
        return Field::Unknown;
    });
}

Failure protocolFailure(std::string message) {
    return Failure{Failure::Kind::Protocol, 0, std::move(message)};
}

// An exception struct of the service: errorCode (1, i32) and one text (2).
Failure readServiceException(BinaryReader& reader, Failure::Kind kind) {
    // errorCode stays 0 when the service sends none.
    Failure failure{kind, 0, {}};
    const bool read = readStruct(reader, [&](Type type, std::int16_t id) {
        // A NotFound exception is read differently: its field 1 is text and becomes the message,
        // and no code is taken.
        if (kind == Failure::Kind::NotFound) {
            if (id == 1 && type == Type::String) {
                failure.message = reader.readString();
                return Field::Read;
            }
            return Field::Unknown;
        }
        if (id == 1 && type == Type::I32) {
            failure.errorCode = reader.readI32();
        } else if (id == 2 && type == Type::String) {
            failure.message = reader.readString();
        } else {
            return Field::Unknown;
        }
        return Field::Read;
    });
    // A Protocol failure here is what decodeReply turns into a Bad field.
    return read ? failure : protocolFailure("an exception that cannot be read");
}

// The message header and the result struct of a reply; `success` reads
// field 0 and returns false when it cannot.
template <typename T>
Result<T> decodeReply(const Bytes& bytes, std::string_view call, std::int32_t sequenceId,
                      const std::function<bool(BinaryReader&, Type, T&)>& success) {
    BinaryReader reader(bytes);
    std::string name;
    MessageType messageType{};
    std::int32_t replySequence = 0;
    if (!reader.readMessageBegin(name, messageType, replySequence)) {
        return protocolFailure("not a Thrift message");
    }
    // Both must match what was sent. A createNote reply with sequence 7 to a listNotebooks call
    // with sequence 7 is still rejected.
    if (name != call || replySequence != sequenceId) {
        return protocolFailure("a reply to another call");
    }
    if (messageType == MessageType::Exception) {
        // The protocol's own exception: message (1), type (2).
        Failure failure = protocolFailure("application exception");
        // The failure is returned whether or not this struct reads through. Its text is replaced
        // only when field 1 is found as a string.
        readStruct(reader, [&](Type type, std::int16_t id) {
            if (id == 1 && type == Type::String) {
                failure.message = "application exception: " + reader.readString();
                return Field::Read;
            }
            return Field::Unknown;
        });
        return failure;
    }
    if (messageType != MessageType::Reply) {
        return protocolFailure("not a reply");
    }
    // When both a value and an exception arrive, the exception wins. Neither means the reply had
    // no result.
    std::optional<T> value;
    std::optional<Failure> failure;
    const bool read = readStruct(reader, [&](Type type, std::int16_t id) {
        switch (id) {
        case kSuccess: {
            T result{};
            if (!success(reader, type, result)) {
                return Field::Bad;
            }
            value = std::move(result);
            return Field::Read;
        }
        case kUserException:
        case kSystemException:
        case kNotFoundException:
            if (type != Type::Struct) {
                return Field::Bad;
            }
            failure = readServiceException(reader, id == kUserException     ? Failure::Kind::User
                                                   : id == kSystemException ? Failure::Kind::System
                                                                            : Failure::Kind::NotFound);
            return failure->kind == Failure::Kind::Protocol ? Field::Bad : Field::Read;
        default:
            return Field::Unknown;
        }
    });
    if (!read) {
        return protocolFailure("a reply that cannot be read");
    }
    if (failure) {
        return *failure;
    }
    if (!value) {
        return protocolFailure("a reply without a result");
    }
    return std::move(*value);
}

void writeCallHeader(BinaryWriter& writer, std::string_view call, std::int32_t sequenceId,
                     std::string_view token) {
    // Each call's argument struct starts with the token as field 1. The caller adds any further
    // arguments and the struct's stop.
    writer.messageBegin(call, MessageType::Call, sequenceId);
    writer.stringField(kTokenArgument, token);
}

} // namespace

std::string Failure::describe() const {
    switch (kind) {
    case Kind::Transport:
        return "no reply: " + message;
    case Kind::TimedOut:
        return "no reply in time";
    case Kind::Protocol:
        return "bad reply: " + message;
    case Kind::User:
        return "user exception " + std::to_string(errorCode) + (message.empty() ? "" : " (" + message + ")");
    case Kind::System:
        return "system exception " + std::to_string(errorCode) +
               (message.empty() ? "" : " (" + message + ")");
    case Kind::NotFound:
        return "not found: " + message;
    }
    // Reached only for a kind value outside the enumerators.
    return "failure";
}

namespace {

void writeNoteWith(BinaryWriter& writer, const Note& note, BodyHole* hole) {
    if (note.guid) {
        writer.stringField(1, *note.guid);
    }
    if (note.title) {
        writer.stringField(2, *note.title);
    }
    if (note.content) {
        writer.stringField(3, *note.content);
    }
    if (note.created) {
        writer.i64Field(6, *note.created);
    }
    if (note.notebookGuid) {
        writer.stringField(11, *note.notebookGuid);
    }
    // The list header gives the count up front. Each resource is then written as a bare struct
    // ending in its own stop, with no field header.
    if (!note.resources.empty()) {
        writer.fieldBegin(Type::List, 13);
        writer.listBegin(Type::Struct, static_cast<std::int32_t>(note.resources.size()));
        for (const auto& resource : note.resources) {
            writeResource(writer, resource, hole);
        }
    }
    writer.fieldStop();
}

} // namespace

void writeNote(BinaryWriter& writer, const Note& note) {
    writeNoteWith(writer, note, nullptr);
}

bool readNote(BinaryReader& reader, Note& note) {
    return readStruct(reader, [&](Type type, std::int16_t id) {
        // Ids 1, 2, 3 and 11 are all text and share one read, which then goes to guid, title,
        // content or notebookGuid.
        if (type == Type::String && (id == 1 || id == 2 || id == 3 || id == 11)) {
            auto text = reader.readString();
            (id == 1   ? note.guid
             : id == 2 ? note.title
             : id == 3 ? note.content
                       : note.notebookGuid) = std::move(text);
            return Field::Read;
        }
        if (id == 6 && type == Type::I64) {
            note.created = reader.readI64();
            return Field::Read;
        }
        if (id == 13 && type == Type::List) {
            Type element{};
            std::int32_t count = 0;
            // A resource list whose elements are not structs fails the note rather than being
            // skipped.
            if (!reader.readListBegin(element, count) || element != Type::Struct) {
                return Field::Bad;
            }
            for (std::int32_t i = 0; i < count; ++i) {
                Resource resource;
                if (!readResource(reader, resource)) {
                    return Field::Bad;
                }
                note.resources.push_back(std::move(resource));
            }
            return Field::Read;
        }
        return Field::Unknown;
    });
}

bool readNotebook(BinaryReader& reader, Notebook& notebook) {
    // Only guid (1) and name (2) are kept; every other notebook field is skipped.
    return readStruct(reader, [&](Type type, std::int16_t id) {
        if (type == Type::String && (id == 1 || id == 2)) {
            (id == 1 ? notebook.guid : notebook.name) = reader.readString();
            return Field::Read;
        }
        return Field::Unknown;
    });
}

Bytes encodeListNotebooks(std::string_view authenticationToken, std::int32_t sequenceId) {
    Bytes out;
    BinaryWriter writer(out);
    writeCallHeader(writer, kListNotebooks, sequenceId, authenticationToken);
    // listNotebooks takes the token alone, so the argument struct is closed right after it.
    writer.fieldStop();
    return out;
}

Bytes encodeCreateNote(std::string_view authenticationToken, const Note& note, std::int32_t sequenceId) {
    // With a null fill no hole is placed, so the optional always holds the bytes.
    return *encodeCreateNote(authenticationToken, note, sequenceId, nullptr);
}

std::optional<Bytes> encodeCreateNote(std::string_view authenticationToken, const Note& note,
                                      std::int32_t sequenceId, const BodyFill& fill) {
    Bytes out;
    // Reserved whole up front: growing the buffer past a body would copy it.
    std::size_t bodies =
        authenticationToken.size() + note.title.value_or("").size() + note.content.value_or("").size() + 4096;
    for (const auto& resource : note.resources) {
        if (const auto& data = resource.data) {
            // A resource adds its inline body, or its declared size when a fill will supply the
            // body; otherwise it adds nothing.
            bodies += data->body                              ? data->body->size()
                      : fill && data->size && *data->size > 0 ? static_cast<std::size_t>(*data->size)
                                                              : 0;
        }
        bodies += resource.attributes ? resource.attributes->fileName.value_or("").size() : 0;
    }
    out.reserve(bodies);
    BinaryWriter writer(out);
    writeCallHeader(writer, kCreateNote, sequenceId, authenticationToken);
    writer.fieldBegin(Type::Struct, kNoteArgument);
    BodyHole hole{out};
    // Without a fill, each body-less resource is written with no body field at all.
    writeNoteWith(writer, note, fill ? &hole : nullptr);
    writer.fieldStop();
    // The fill runs after the last byte is written, so the buffer no longer grows and the pointer
    // stays valid. A false from the fill drops the whole message.
    if (hole.placed && !fill(out.data() + hole.offset, hole.size)) {
        return std::nullopt;
    }
    return out;
}

Result<std::vector<Notebook>> decodeListNotebooksReply(const Bytes& reply, std::int32_t sequenceId) {
    return decodeReply<std::vector<Notebook>>(
        reply, kListNotebooks, sequenceId, [](BinaryReader& reader, Type type, std::vector<Notebook>& list) {
            Type element{};
            std::int32_t count = 0;
            // The success field must be a list of structs. Anything else makes decodeReply report
            // a reply that cannot be read.
            if (type != Type::List || !reader.readListBegin(element, count) || element != Type::Struct) {
                return false;
            }
            for (std::int32_t i = 0; i < count; ++i) {
                Notebook notebook;
                if (!readNotebook(reader, notebook)) {
                    return false;
                }
                list.push_back(std::move(notebook));
            }
            return true;
        });
}

Result<Note> decodeCreateNoteReply(const Bytes& reply, std::int32_t sequenceId) {
    return decodeReply<Note>(reply, kCreateNote, sequenceId, [](BinaryReader& reader, Type type, Note& note) {
        // A field 0 that is not a struct, or a note that cannot be read, likewise becomes a reply
        // that cannot be read.
        return type == Type::Struct && readNote(reader, note);
    });
}

} // namespace platform::notestore
