#pragma once
// Sends a MailMessage to an SMTP server with libcurl: the headers, a
// text/plain body and the attachment as a base64 part of its MIME type,
// over STARTTLS, SMTPS or (to this machine only) plain SMTP.
//
// send() runs the transfer on a dispatch thread and calls its completion on
// the main run loop, exactly once. Nothing of the password is logged.

#include "platform/services/MailMessage.h"
#include "platform/services/SmtpSettings.h"

#include <functional>
#include <string>

namespace platform {

struct SmtpResult {
    bool sent = false;
    std::string error; // curl's text, for the log; empty when sent
};

class SmtpTransport {
public:
    using Completion = std::function<void(const SmtpResult&)>;

    static void send(const SmtpSettings& settings, MailMessage message, Completion completion);
    // Blocks the calling thread.
    static SmtpResult sendSynchronously(const SmtpSettings& settings, const MailMessage& message);

    // The header lines of the message: Date (now, in the user's zone), a new
    // Message-ID on the sender's domain, From, To, Cc and Subject, encoded
    // where they carry more than plain ASCII.
    static std::vector<std::string> headerLines(const SmtpSettings& settings, const MailMessage& message);
};

} // namespace platform
