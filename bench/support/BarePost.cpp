/*
 * Sends one HTTP POST through libcurl's easy interface and reports whether it ended with status
 * 200. The body comes from memory (body, bodySize) or, when bodyFile is set, is streamed from that
 * file through readPart. keepReply gathers the reply into a local string that is never used after
 * the call. The header list, the handle and the file are all released after the status code has
 * been read.
 */
#include "bench/support/BarePost.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>

namespace bench_support {

namespace {

// This is libcurl's read callback, fed the FILE given as READDATA. A short or zero count at end of
// file tells libcurl the body is done.
std::size_t readPart(char* buffer, std::size_t size, std::size_t count, void* file) {
    return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(file));
}

std::size_t keepReply(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

bool barePost(const BarePost& post) {
    std::FILE* file = nullptr;
    curl_off_t size = static_cast<curl_off_t>(post.bodySize);
    if (!post.bodyFile.empty()) {
        file = std::fopen(post.bodyFile.c_str(), "rb");
        if (!file) {
            return false;
        }
        size = static_cast<curl_off_t>(std::filesystem::file_size(post.bodyFile));
    }
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const std::string& header : post.headers) {
        headers = curl_slist_append(headers, header.c_str());
    }
    // No "100-continue" round trip, as the clients do not wait for one either.
    headers = curl_slist_append(headers, "Expect:");
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, post.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size is set for the in-memory body too, so libcurl sends exactly bodySize bytes rather
    // than stopping at the first zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, size);
    if (file) {
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPart);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(post.body));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const bool ok = curl_easy_perform(curl) == CURLE_OK;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (file) {
        std::fclose(file);
    }
    return ok && status == 200;
}

} // namespace bench_support
