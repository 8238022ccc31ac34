/*
 * Sends one mail through libcurl's SMTP support. headerLines builds the Date, Message-ID, From,
 * To, Cc and Subject headers. sendSynchronously checks the recipients and configures a curl handle
 * from SmtpSettings. It then builds a MIME body of the text and an optional attachment, and runs
 * the whole exchange in one blocking call. send runs that call on a global dispatch queue and
 * posts the result to the main run loop.
 */
#include "platform/services/SmtpTransport.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

void ensureCurl() {
    static std::once_flag once;
    // call_once keeps the global init to a single run, even when sends start on several queue
    // threads at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isPlainAscii(const std::string& text) {
    // Only printable ASCII counts, so tab, CR and LF also send a text to the encoded form.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// An encoded word for header texts that are not plain ASCII (titles in any
// script); line breaks never reach a header.
std::string headerText(const std::string& text) {
    if (isPlainAscii(text)) {
        return text;
    }
    std::string clean;
    for (char c : text) {
        // Each CR or LF becomes a space, so a two-line title becomes one line; other bytes,
        // including UTF-8 sequences, pass to base64 unchanged.
        clean += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return "=?UTF-8?B?" + base64Encode(Bytes(clean.begin(), clean.end())) + "?=";
}

std::string joinAddresses(const std::vector<std::string>& addresses) {
    std::string joined;
    for (const auto& address : addresses) {
        joined += (joined.empty() ? "" : ", ") + address;
    }
    return joined;
}

// The attachment's file name as a MIME parameter: quotes and line breaks
// could end the parameter or the header, so they are replaced.
std::string safeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        safe += (c == '"' || c == '\\' || c == '\r' || c == '\n') ? '_' : c;
    }
    return safe;
}

// "Mon, 14 Dec 2026 10:00:00 +0100": now, in the sender's zone, with the
// English names the format requires whatever the user's language.
std::string mailDate() {
    DateFormatter formatter;
    formatter.setDateFormat("EEE, d MMM yyyy HH:mm:ss Z");
    formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    return formatter.stringFromDate(DateEnvironment::now());
}

// "<32 hex digits@sender's domain>": random, so no two messages share it.
std::string messageId(const std::string& from) {
    // The counter only feeds the fallback, where it keeps ids distinct within one process when the
    // time and the pid repeat.
    static std::atomic<unsigned> counter{0};
    const auto random = secureRandomBytes(16);
    const std::string unique =
        random ? hexString(*random)
               : stringWithFormat("%.6f.%d.%u", DateEnvironment::now().timeIntervalSince1970(),
                                  int(::getpid()), ++counter);
    const auto at = from.rfind('@');
    // A sender without '@' gives the domain localhost.
    const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
    return "<" + unique + "@" + domain + ">";
}

// These are deleters for unique_ptr, so each libcurl object is freed on every return path.
struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeCleanup {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

} // namespace

std::vector<std::string> SmtpTransport::headerLines(const SmtpSettings& settings,
                                                    const MailMessage& message) {
    std::vector<std::string> lines;
    lines.push_back("Date: " + mailDate());
    lines.push_back("Message-ID: " + messageId(settings.from));
    lines.push_back("From: " + settings.from);
    lines.push_back("To: " + joinAddresses(message.to));
    if (!message.cc.empty()) {
        lines.push_back("Cc: " + joinAddresses(message.cc));
    }
    lines.push_back("Subject: " + headerText(message.subject));
    return lines;
}

SmtpResult SmtpTransport::sendSynchronously(const SmtpSettings& settings, const MailMessage& message) {
    SmtpResult result;
    const auto recipients = message.recipients();
    if (recipients.empty()) {
        result.error = "no recipient";
        return result;
    }
    for (const auto& address : recipients) {
        if (!isPlausibleAddress(address)) {
            result.error = "not an address: " + address;
            return result;
        }
    }
    ensureCurl();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    CURL* handle = curl.get();
    // The buffer stays alive until the return, past curl_easy_perform, which writes a detailed
    // message into it on failure.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_URL, settings.url().c_str());
    // libcurl then uses no signals for its timeouts, because sends run on a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(settings.timeout * 1000));
    // Gives up on a server that stops answering.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer aborts when less than 1 byte per second flows for the timeout's seconds. For
    // example, timeout 60 gives a 60000 ms connect limit and 60 s of allowed stall. max keeps a
    // sub-second timeout at 1 s.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(settings.timeout)));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(settings.totalTimeout * 1000));
    if (settings.security == SmtpSecurity::StartTls) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    }
    if (!settings.caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    // With no user set, no login is attempted.
    if (!settings.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings.password.c_str());
    }
    const std::string from = "<" + settings.from + ">";
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());

    std::unique_ptr<curl_slist, SlistCleanup> rcpt;
    for (const auto& address : recipients) {
        // curl_slist_append returns the list's new head, so ownership is released for the call and
        // taken back from its result.
        rcpt.reset(curl_slist_append(rcpt.release(), ("<" + address + ">").c_str()));
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, rcpt.get());

    std::unique_ptr<curl_slist, SlistCleanup> headers;
    for (const auto& line : headerLines(settings, message)) {
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    }
    // For SMTP with a MIME body, libcurl sends the CURLOPT_HTTPHEADER list as the message's
    // headers.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeCleanup> mime(curl_mime_init(handle));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, message.body.data(), message.body.size());
    curl_mime_type(text, message.bodyIsHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    std::unique_ptr<curl_slist, SlistCleanup> textHeaders(
        curl_slist_append(nullptr, "Content-Transfer-Encoding: 8bit"));
    // The last argument hands the list over to the part, which frees it; this is why release() is
    // used.
    curl_mime_headers(text, textHeaders.release(), 1);
    if (message.attachment) {
        const auto& attachment = *message.attachment;
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_data(part, reinterpret_cast<const char*>(attachment.data.data()), attachment.data.size());
        curl_mime_type(part, attachment.mimeType.c_str());
        curl_mime_filename(part, safeFileName(attachment.fileName).c_str());
        // The attachment's bytes are base64-encoded as they are sent, while the body text goes as
        // 8-bit UTF-8.
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());

    // mime, headers and rcpt are declared after curl, so they stay alive through this call and are
    // destroyed before the handle.
    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        result.sent = true;
    } else {
        // The error buffer's text is preferred; when it is empty, the generic text for the code is
        // used.
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    return result;
}

void SmtpTransport::send(const SmtpSettings& settings, MailMessage message, Completion completion) {
    Dispatch::globalQueue(QueuePriority::Default)
        .async([settings, message = std::move(message), completion = std::move(completion)]() mutable {
            const SmtpResult result = sendSynchronously(settings, message);
            // The completion always runs on the main run loop, whatever the outcome.
            RunLoop::main().post([result, completion = std::move(completion)] { completion(result); });
        });
}

} // namespace platform
