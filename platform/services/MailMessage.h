#pragma once
// One outgoing mail: addresses, subject, a plain-text or HTML body and at most one
// attachment, as the mail composer hands it to the transport.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MailAttachment {
    std::string fileName;
    std::string mimeType;
    std::vector<std::uint8_t> data;
};

struct MailMessage {
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string subject;
    std::string body;
    // The body is HTML (a written letter such as a recommendation) rather than plain text.
    bool bodyIsHtml = false;
    std::optional<MailAttachment> attachment;

    // Every address of the envelope: To, then Cc.
    std::vector<std::string> recipients() const;
};

// Splits "a@x, b@y; c@z" into addresses; empty parts are dropped.
std::vector<std::string> parseAddressList(const std::string& text);
// A single bare address: something@something, no blanks, brackets, commas or
// line breaks (nothing that could add a header or an envelope command).
bool isPlausibleAddress(const std::string& address);

} // namespace platform
