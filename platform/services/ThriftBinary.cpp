/*
 * Encodes and decodes the Thrift binary protocol over a byte buffer. BinaryWriter only appends
 * big-endian integers, length-prefixed strings and type-tagged field headers, so callers must emit
 * a message header, then fields, then fieldStop, in the order the peer expects. BinaryReader walks
 * a borrowed buffer through a single offset, with take() as its only gate. Once any read fails,
 * ok_ stays false and each later read returns a zero value, so a caller can read a whole struct
 * and check ok() once at the end. skip() lets a caller step over fields it does not decode,
 * however deeply nested, within a depth limit.
 */
#include "platform/services/ThriftBinary.h"

#include <cstring>

namespace platform::thrift {

namespace {

// A strict header carries the version in its high 16 bits and the message type in its low byte, so
// a Call is written as 0x80010001.
constexpr std::uint32_t kVersion1 = 0x80010000;
constexpr std::uint32_t kVersionMask = 0xffff0000;
// Nesting deeper than this is not a note store reply; it only costs stack.
constexpr int kMaxDepth = 32;

// Shifting the unsigned image keeps shifts of negative values defined; the most significant byte
// comes first, so int16 -2 becomes 0xFF 0xFE.
template <typename T> void appendBigEndian(Bytes& out, T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (int shift = (sizeof(T) - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

// Bytes are shifted in from the left and the result is cast back to signed, undoing
// appendBigEndian: 0xFF 0xFE reads as -2.
template <typename T> T fromBigEndian(const std::uint8_t* bytes) {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bits = static_cast<std::make_unsigned_t<T>>((bits << 8) | bytes[i]);
    }
    return static_cast<T>(bits);
}

// The switch has no default, so any byte that is not an enumerator (1, 5, 7, 9 or anything above
// 15) falls through to false.
bool isKnownType(std::uint8_t type) {
    switch (static_cast<Type>(type)) {
    case Type::Stop:
    case Type::Bool:
    case Type::Byte:
    case Type::Double:
    case Type::I16:
    case Type::I32:
    case Type::I64:
    case Type::String:
    case Type::Struct:
    case Type::Map:
    case Type::Set:
    case Type::List:
        return true;
    }
    return false;
}

} // namespace

// Writer

void BinaryWriter::messageBegin(std::string_view name, MessageType type, std::int32_t sequenceId) {
    // This order (header word, length-prefixed name, sequence id) is the order readMessageBegin
    // expects.
    appendBigEndian(out_, kVersion1 | static_cast<std::uint32_t>(type));
    writeString(name);
    writeI32(sequenceId);
}

void BinaryWriter::fieldBegin(Type type, std::int16_t id) {
    out_.push_back(static_cast<std::uint8_t>(type));
    writeI16(id);
}

void BinaryWriter::fieldStop() {
    out_.push_back(static_cast<std::uint8_t>(Type::Stop));
}

void BinaryWriter::listBegin(Type elementType, std::int32_t size) {
    out_.push_back(static_cast<std::uint8_t>(elementType));
    writeI32(size);
}

void BinaryWriter::writeBool(bool value) {
    out_.push_back(value ? 1 : 0);
}

void BinaryWriter::writeI16(std::int16_t value) {
    appendBigEndian(out_, value);
}

void BinaryWriter::writeI32(std::int32_t value) {
    appendBigEndian(out_, value);
}

void BinaryWriter::writeI64(std::int64_t value) {
    appendBigEndian(out_, value);
}

void BinaryWriter::writeString(std::string_view value) {
    writeBinary(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
}

void BinaryWriter::writeBinary(const std::uint8_t* data, std::size_t size) {
    writeI32(static_cast<std::int32_t>(size));
    out_.insert(out_.end(), data, data + size);
}

void BinaryWriter::stringField(std::int16_t id, std::string_view value) {
    fieldBegin(Type::String, id);
    writeString(value);
}

void BinaryWriter::binaryField(std::int16_t id, const Bytes& value) {
    // Binary values share the String type tag on the wire; only the payload differs.
    fieldBegin(Type::String, id);
    writeBinary(value.data(), value.size());
}

void BinaryWriter::i32Field(std::int16_t id, std::int32_t value) {
    fieldBegin(Type::I32, id);
    writeI32(value);
}

void BinaryWriter::i64Field(std::int16_t id, std::int64_t value) {
    fieldBegin(Type::I64, id);
    writeI64(value);
}

// Reader

bool BinaryReader::take(std::size_t count, const std::uint8_t*& out) {
    // Comparing against the bytes left, rather than adding count to offset_, cannot overflow and
    // keeps offset_ <= size_. Once ok_ is false every take fails, so later reads yield zeros.
    if (!ok_ || count > size_ - offset_) {
        ok_ = false;
        return false;
    }
    out = data_ + offset_;
    offset_ += count;
    return true;
}

bool BinaryReader::readMessageBegin(std::string& name, MessageType& type, std::int32_t& sequenceId) {
    const auto header = static_cast<std::uint32_t>(readI32());
    if (!ok_ || (header & kVersionMask) != kVersion1) {
        ok_ = false;
        return false;
    }
    // Only the low byte holds the type, and only 1 to 4 (Call to Oneway) map to MessageType.
    const auto kind = header & 0xff;
    if (kind < 1 || kind > 4) {
        ok_ = false;
        return false;
    }
    type = static_cast<MessageType>(kind);
    name = readString();
    sequenceId = readI32();
    return ok_;
}

bool BinaryReader::readFieldBegin(Type& type, std::int16_t& id) {
    const auto raw = readByte();
    if (!ok_ || !isKnownType(raw)) {
        ok_ = false;
        return false;
    }
    type = static_cast<Type>(raw);
    // A Stop byte has no id after it, so none is read and id is reported as 0.
    id = type == Type::Stop ? 0 : readI16();
    return ok_;
}

bool BinaryReader::readListBegin(Type& elementType, std::int32_t& size) {
    const auto raw = readByte();
    size = readI32();
    // Both reads run before the check, which is harmless because a failed read gives 0. A Stop
    // element type or a negative size is rejected, and size is reset to 0 so a caller's loop over
    // it does not run.
    if (!ok_ || !isKnownType(raw) || raw == 0 || size < 0) {
        ok_ = false;
        size = 0;
        return false;
    }
    elementType = static_cast<Type>(raw);
    return true;
}

bool BinaryReader::readBool() {
    return readByte() != 0;
}

std::uint8_t BinaryReader::readByte() {
    const std::uint8_t* bytes = nullptr;
    return take(1, bytes) ? bytes[0] : 0;
}

std::int16_t BinaryReader::readI16() {
    const std::uint8_t* bytes = nullptr;
    return take(2, bytes) ? fromBigEndian<std::int16_t>(bytes) : 0;
}

std::int32_t BinaryReader::readI32() {
    const std::uint8_t* bytes = nullptr;
    return take(4, bytes) ? fromBigEndian<std::int32_t>(bytes) : 0;
}

std::int64_t BinaryReader::readI64() {
    const std::uint8_t* bytes = nullptr;
    return take(8, bytes) ? fromBigEndian<std::int64_t>(bytes) : 0;
}

std::size_t BinaryReader::readLength() {
    const auto length = readI32();
    // A negative length is rejected here, so the cast below can never wrap into a huge size_t.
    if (length < 0) {
        ok_ = false;
        return 0;
    }
    return static_cast<std::size_t>(length);
}

std::string BinaryReader::readString() {
    const auto length = readLength();
    const std::uint8_t* bytes = nullptr;
    // The length is checked against the bytes left before anything is allocated, so a claimed
    // length of 2^31-1 in a ten-byte buffer fails without allocating.
    if (!take(length, bytes)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

Bytes BinaryReader::readBinary() {
    const auto length = readLength();
    const std::uint8_t* bytes = nullptr;
    if (!take(length, bytes)) {
        return {};
    }
    return Bytes(bytes, bytes + length);
}

bool BinaryReader::skip(Type type) {
    return skipValue(type, 0);
}

bool BinaryReader::skipValue(Type type, int depth) {
    // skip() starts at depth 0 and each nested container adds one, so the 33rd level of nesting
    // fails instead of recursing further.
    if (!ok_ || depth > kMaxDepth) {
        ok_ = false;
        return false;
    }
    const std::uint8_t* ignored = nullptr;
    switch (type) {
    case Type::Bool:
    case Type::Byte:
        return take(1, ignored);
    case Type::I16:
        return take(2, ignored);
    case Type::I32:
        return take(4, ignored);
    case Type::Double:
    case Type::I64:
        return take(8, ignored);
    case Type::String:
        return take(readLength(), ignored);
    case Type::Struct:
        // Fields are skipped one by one until the Stop byte that ends the struct.
        for (;;) {
            Type fieldType{};
            std::int16_t id = 0;
            if (!readFieldBegin(fieldType, id)) {
                return false;
            }
            if (fieldType == Type::Stop) {
                return true;
            }
            if (!skipValue(fieldType, depth + 1)) {
                return false;
            }
        }
    case Type::Map: {
        const auto keyType = readByte();
        const auto valueType = readByte();
        const auto count = readLength();
        // A Stop key or value type passes this check but then fails in skipValue's fallthrough.
        if (!ok_ || !isKnownType(keyType) || !isKnownType(valueType)) {
            ok_ = false;
            return false;
        }
        // Each element uses at least one byte or clears ok_, so even a huge count ends once the
        // buffer runs out.
        for (std::size_t i = 0; i < count && ok_; ++i) {
            skipValue(static_cast<Type>(keyType), depth + 1);
            skipValue(static_cast<Type>(valueType), depth + 1);
        }
        return ok_;
    }
    case Type::Set:
    case Type::List: {
        Type elementType{};
        std::int32_t count = 0;
        if (!readListBegin(elementType, count)) {
            return false;
        }
        for (std::int32_t i = 0; i < count && ok_; ++i) {
            skipValue(elementType, depth + 1);
        }
        return ok_;
    }
    // Stop is not a value and cannot be skipped.
    case Type::Stop:
        break;
    }
    ok_ = false;
    return false;
}

} // namespace platform::thrift
