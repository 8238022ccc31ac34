#pragma once
// One blocking HTTP(S) or file: transfer on libcurl, run on a waiting thread.
// Once the waiting threads are stopped (at quit), every transfer ends at once
// as cancelled, running or started later.
// Internal to the network layer: HttpClient and DownloadQueue build on it.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct TransferOptions {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    double timeout = 60;    // seconds without progress (and to connect)
    bool allowFile = false; // accept file: URLs
    // When set, the body is this part of a file, read as it is sent (`body`
    // is ignored), so a large upload is never held in memory.
    std::string bodyFilePath;
    std::uint64_t bodyFileOffset = 0;
    std::uint64_t bodyFileLength = 0;
    // When set, holds the bytes sent plus received so far.
    std::atomic<std::uint64_t>* progress = nullptr;
    std::size_t maxBodyBytes = 0; // a longer reply body fails the transfer; 0: no limit
};

struct TransferOutcome {
    bool completed = false; // the transfer ran to its end (any status)
    bool cancelled = false;
    long status = 0; // HTTP status; 0 for file: and when nothing came back
    std::vector<std::pair<std::string, std::string>> headers; // of the final response
    std::string error;                                        // transport failure, when not completed
};

// Sends `transfer`; the response body goes to `sink` (a memory buffer or an open
// file). `stop` aborts the transfer when it becomes true.
struct BodySink {
    std::vector<std::uint8_t>* memory = nullptr;
    std::FILE* file = nullptr;
    bool writeFailed = false;
    bool tooLarge = false;
    std::size_t limit = 0; // set from the transfer's maxBodyBytes
};
TransferOutcome performTransfer(const TransferOptions& transfer, BodySink& sink,
                                const std::atomic<bool>& stop, const std::atomic<bool>* alsoStop = nullptr);

// A header line must not carry line breaks, or it could add headers of its own.
bool isSafeHeader(const std::string& name, const std::string& value);

bool isSuccessStatus(long status);

} // namespace platform::net
