#pragma once
// The Thrift binary protocol (strict message headers, big-endian integers),
// as far as the note store's calls need it: a writer that appends to a byte
// buffer and a bounds-checked reader that can skip what it does not know.
// The reader never reads past its buffer; on malformed input it stops and
// ok() turns false, and every later read gives zero values.

#include "platform/security/Bytes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::thrift {

enum class Type : std::uint8_t {
    Stop = 0,
    Bool = 2,
    Byte = 3,
    Double = 4,
    I16 = 6,
    I32 = 8,
    I64 = 10,
    String = 11, // also binary
    Struct = 12,
    Map = 13,
    Set = 14,
    List = 15,
};

enum class MessageType : std::uint8_t { Call = 1, Reply = 2, Exception = 3, Oneway = 4 };

class BinaryWriter {
public:
    explicit BinaryWriter(Bytes& out) : out_(out) {}

    void messageBegin(std::string_view name, MessageType type, std::int32_t sequenceId);
    void fieldBegin(Type type, std::int16_t id);
    // Ends the struct being written.
    void fieldStop();
    void listBegin(Type elementType, std::int32_t size);

    void writeBool(bool value);
    void writeI16(std::int16_t value);
    void writeI32(std::int32_t value);
    void writeI64(std::int64_t value);
    void writeString(std::string_view value);
    void writeBinary(const std::uint8_t* data, std::size_t size);

    // A whole field of one value.
    void stringField(std::int16_t id, std::string_view value);
    void binaryField(std::int16_t id, const Bytes& value);
    void i32Field(std::int16_t id, std::int32_t value);
    void i64Field(std::int16_t id, std::int64_t value);

private:
    Bytes& out_;
};

class BinaryReader {
public:
    BinaryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit BinaryReader(const Bytes& bytes) : BinaryReader(bytes.data(), bytes.size()) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return offset_ == size_; }

    // Accepts only strict (versioned) headers.
    bool readMessageBegin(std::string& name, MessageType& type, std::int32_t& sequenceId);
    // Type Stop (id 0) ends a struct.
    bool readFieldBegin(Type& type, std::int16_t& id);
    bool readListBegin(Type& elementType, std::int32_t& size);

    bool readBool();
    std::uint8_t readByte();
    std::int16_t readI16();
    std::int32_t readI32();
    std::int64_t readI64();
    std::string readString();
    Bytes readBinary();

    // Skips one value of the type (structs and containers with all they hold).
    bool skip(Type type);

private:
    bool take(std::size_t count, const std::uint8_t*& out);
    std::size_t readLength();
    bool skipValue(Type type, int depth);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

} // namespace platform::thrift
