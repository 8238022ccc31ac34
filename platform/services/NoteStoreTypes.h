#pragma once
// The few records of the note service's data model that creating a note and
// listing notebooks need, with the field ids of the service's published
// interface. Fields left unset are not sent.

#include "platform/security/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::notestore {

struct Data {
    std::optional<Bytes> bodyHash;    // 1: MD5 of body, 16 bytes
    std::optional<std::int32_t> size; // 2
    std::optional<Bytes> body;        // 3
};

struct ResourceAttributes {
    std::optional<std::string> fileName; // 10
};

struct Resource {
    std::optional<Data> data;                     // 3
    std::optional<std::string> mime;              // 4
    std::optional<ResourceAttributes> attributes; // 11
};

struct Note {
    std::optional<std::string> guid;         // 1 (given by the service)
    std::optional<std::string> title;        // 2
    std::optional<std::string> content;      // 3
    std::optional<std::int64_t> created;     // 6: milliseconds since 1970
    std::optional<std::string> notebookGuid; // 11
    std::vector<Resource> resources;         // 13 (sent when not empty)
};

struct Notebook {
    std::optional<std::string> guid; // 1
    std::optional<std::string> name; // 2
};

// Why a call failed.
struct Failure {
    enum class Kind {
        Transport, // no reply (connection, HTTP status)
        TimedOut,
        Protocol, // a reply that is not a well-formed answer to the call
        User,     // the service's user exception (errorCode, parameter)
        System,   // the service's system exception (errorCode, message)
        NotFound, // the service's not-found exception (identifier)
    };
    Kind kind = Kind::Transport;
    std::int32_t errorCode = 0;
    std::string message;

    // The user exception codes that mean the token no longer works.
    static constexpr std::int32_t kInvalidAuth = 8;
    static constexpr std::int32_t kAuthExpired = 9;
    bool isAuthenticationFailure() const {
        return kind == Kind::User && (errorCode == kInvalidAuth || errorCode == kAuthExpired);
    }
    // For the log: never holds a token.
    std::string describe() const;
};

} // namespace platform::notestore
