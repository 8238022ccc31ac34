/*
 * Runs one blocking libcurl easy transfer and turns its result into a TransferOutcome.
 * performTransfer checks the headers and builds a per-call Context that four callbacks share:
 * onHeader collects the final response's headers, onBody feeds the reply into the caller's
 * BodySink, onReadBody streams an upload from a file slice, and onProgress aborts on a stop flag
 * or after too long without movement. Once curl_easy_perform returns, the flags left in Context
 * and the sink decide which error text the outcome carries.
 */
#include "platform/net/CurlTransfer.h"

#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace platform::net {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// Runs curl_global_init at most once per process, whichever thread arrives first; performTransfer
// calls it before creating any easy handle.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Per-transfer state reached through the callbacks' user pointer; it lives on performTransfer's
// stack, which outlasts curl_easy_perform.
struct Context {
    BodySink* sink = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<bool>* alsoStop = nullptr;
    // performTransfer overwrites this with the request's timeout, or 60 when that is not positive.
    double timeout = 60;
    // touch() refreshes this on every header line, body chunk and progress change; onProgress
    // measures idleness from it.
    SteadyTime lastActivity = std::chrono::steady_clock::now();
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    bool timedOut = false;
    std::atomic<std::uint64_t>* progress = nullptr;
    std::FILE* bodyFile = nullptr;
    // Upload bytes not yet handed to libcurl; once it reaches zero onReadBody returns 0, which
    // ends the body.
    std::uint64_t bodyLeft = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    void touch() { lastActivity = std::chrono::steady_clock::now(); }
    bool stopped() const {
        return stop->load() || (alsoStop && alsoStop->load()) || Dispatch::waitingThreadsStopped();
    }
};

// Any return other than `length` makes libcurl end with a write error, which performTransfer maps
// through the sink's flags.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* context = static_cast<Context*>(user);
    const std::size_t length = size * count;
    context->touch();
    BodySink& sink = *context->sink;
    // Only a memory sink is limited. With a limit of 1000 and 900 bytes held, a 200-byte chunk
    // sets tooLarge and none of it is kept.
    if (sink.limit && sink.memory && sink.memory->size() + length > sink.limit) {
        sink.tooLarge = true;
        return 0;
    }
    if (sink.memory) {
        sink.memory->insert(sink.memory->end(), data, data + length);
    } else if (sink.file && std::fwrite(data, 1, length, sink.file) != length) {
        sink.writeFailed = true;
        return 0; // makes libcurl stop with a write error
    }
    return length;
}

// Example: " text/html\r\n" becomes "text/html"; an all-blank text gives an empty string.
std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* context = static_cast<Context*>(user);
    const std::size_t length = size * count;
    context->touch();
    std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
        context->headers.clear(); // a redirect or 100 Continue starts a new set
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        context->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return length;
}

std::size_t onReadBody(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* context = static_cast<Context*>(user);
    const auto wanted = static_cast<std::uint64_t>(size * count);
    // Never hands over more than bodyLeft, so exactly bodyFileLength bytes are sent even when the
    // file goes on past the slice.
    const auto length = static_cast<std::size_t>(std::min(wanted, context->bodyLeft));
    if (length == 0) {
        return 0;
    }
    const std::size_t read = std::fread(buffer, 1, length, context->bodyFile);
    if (read == 0) {
        return CURL_READFUNC_ABORT; // the file is shorter than announced
    }
    context->bodyLeft -= read;
    return read;
}

// Aborts on request, and when nothing has moved for `timeout` seconds: a slow
// but living transfer of a large pack is not cut off, a stalled one is.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    // Both abort paths return 1, which libcurl reports as CURLE_ABORTED_BY_CALLBACK; timedOut is
    // what later tells them apart.
    auto* context = static_cast<Context*>(user);
    if (context->stopped()) {
        return 1;
    }
    if (downloaded != context->lastDown || uploaded != context->lastUp) {
        context->lastDown = downloaded;
        context->lastUp = uploaded;
        context->touch();
        if (context->progress) {
            context->progress->store(static_cast<std::uint64_t>(downloaded + uploaded));
        }
        return 0;
    }
    std::chrono::duration<double> idle = std::chrono::steady_clock::now() - context->lastActivity;
    // Example: with a timeout of 60, a transfer last touched 61 s ago sets timedOut and is
    // aborted.
    if (idle.count() > context->timeout) {
        context->timedOut = true;
        return 1;
    }
    return 0;
}

} // namespace

bool isSafeHeader(const std::string& name, const std::string& value) {
    return !name.empty() && name.find_first_of(":\r\n") == std::string::npos &&
           value.find_first_of("\r\n") == std::string::npos;
}

bool isSuccessStatus(long status) {
    return status >= 200 && status < 300;
}

TransferOutcome performTransfer(const TransferOptions& transfer, BodySink& sink,
                                const std::atomic<bool>& stop, const std::atomic<bool>* alsoStop) {
    initialiseOnce();
    TransferOutcome outcome;
    // Checked before a handle exists, so a transfer started after quit ends as cancelled without
    // touching the network.
    if (Dispatch::waitingThreadsStopped()) {
        outcome.cancelled = true;
        outcome.error = "The request was cancelled.";
        return outcome;
    }
    // One bad header fails the whole transfer before anything is sent.
    for (const auto& [name, value] : transfer.headers) {
        if (!isSafeHeader(name, value)) {
            outcome.error = "invalid header " + name;
            return outcome;
        }
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        outcome.error = "cannot start a transfer";
        return outcome;
    }
    Context context;
    context.sink = &sink;
    // The limit travels in the sink so onBody can see it; 0 means no limit.
    sink.limit = transfer.maxBodyBytes;
    context.stop = &stop;
    context.alsoStop = alsoStop;
    context.timeout = transfer.timeout > 0 ? transfer.timeout : 60;
    context.progress = transfer.progress;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> bodyFile(nullptr, std::fclose);

    CURL* handle = curl.get();
    // libcurl writes its failure message here; the buffer has to stay alive until
    // curl_easy_perform returns.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_URL, transfer.url.c_str());
    // Redirects may never lead to a local file, whatever the first URL was.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, transfer.allowFile ? "http,https,file" : "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Scribora");
    // The same timeout bounds the connect phase, in milliseconds: 60 s becomes 60000.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(context.timeout * 1000));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &context);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &context);
    // Progress callbacks are off by default; without this, onProgress never runs, so neither the
    // stop flags nor the idle time-out would act.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    // Any other method sends a body: CUSTOMREQUEST renames the verb (PUT, PATCH…) while
    // CURLOPT_POST keeps libcurl sending the body.
    if (transfer.method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (transfer.method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        if (transfer.method != "POST") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, transfer.method.c_str());
        }
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        if (!transfer.bodyFilePath.empty()) {
            // A missing file or a failed seek to bodyFileOffset ends the call before any request
            // goes out.
            bodyFile.reset(std::fopen(transfer.bodyFilePath.c_str(), "rb"));
            if (!bodyFile ||
                fseeko(bodyFile.get(), static_cast<off_t>(transfer.bodyFileOffset), SEEK_SET) != 0) {
                outcome.error = "cannot read the file to send";
                return outcome;
            }
            context.bodyFile = bodyFile.get();
            context.bodyLeft = transfer.bodyFileLength;
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer.bodyFileLength));
            // Larger reads than the default 64 KB: a streamed upload makes
            // fewer file reads and socket writes, and still holds little.
            curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
            curl_easy_setopt(handle, CURLOPT_READFUNCTION, onReadBody);
            curl_easy_setopt(handle, CURLOPT_READDATA, &context);
        } else {
            // The explicit size sends a body holding zero bytes whole instead of cutting it at the
            // first zero.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer.body.size()));
            // Never a null pointer: libcurl would then read the body from stdin.
            static const char kEmpty[] = "";
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                             transfer.body.empty() ? kEmpty
                                                   : reinterpret_cast<const char*>(transfer.body.data()));
        }
    }

    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : transfer.headers) {
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    // Without this libcurl waits for a "100 Continue" before larger bodies.
    headerList = curl_slist_append(headerList, "Expect:");
    // The list must outlive curl_easy_perform, because the handle keeps only the pointer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList, curl_slist_free_all);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);

    CURLcode result = curl_easy_perform(handle);
    // This is read even on failure, so an aborted transfer still reports any status it received.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.headers = std::move(context.headers);
    // The order matters: the sink flags are checked only after the abort cases, because onBody's
    // refusals show up as a write error.
    if (result == CURLE_OK) {
        outcome.completed = true;
    } else if (result == CURLE_ABORTED_BY_CALLBACK && context.timedOut) {
        outcome.error = "The request timed out.";
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        outcome.cancelled = true;
        outcome.error = "The request was cancelled.";
    } else if (sink.tooLarge) {
        outcome.error = "The reply is too large.";
    } else if (sink.writeFailed) {
        outcome.error = "cannot write the received data";
    } else {
        outcome.error = errorText[0] ? errorText : curl_easy_strerror(result);
    }
    return outcome;
}

} // namespace platform::net
