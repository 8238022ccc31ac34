// The file host's JSON replies (tokens, upload sessions, uploads, errors):
// any body gives no object or an object whose texts are read as the client
// reads them; the argument header the client sends stays ASCII and reads
// back as the same JSON.

#include "platform/services/FileHostReplies.h"
#include "platform/services/FileHostUploads.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HttpResponse response;
    response.completed = true;
    response.status = 400;
    response.error = "HTTP status 400";
    response.body.assign(data, data + size);
    if (const auto json = file_host_reply::jsonBody(response)) {
        fuzz::require(json->is_object(), "a reply that reads is an object");
        for (const char* key :
             {"access_token", "refresh_token", "session_id", "path_display", "error_summary", "error"}) {
            const auto text = file_host_reply::textField(*json, key);
            const auto it = json->find(key);
            fuzz::require(text.empty() || (it != json->end() && it->is_string() && *it == text),
                          "a field's text is the reply's");
        }
    }
    const auto failure = file_host_reply::failureText(response);
    fuzz::require(!failure.empty(), "a failure is described");

    const std::string text(data, data + size);
    const std::string header = FileHostUploads::headerJson(text);
    fuzz::require(std::all_of(header.begin(), header.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x7f; }),
                  "the argument header is ASCII");
    if (!header.empty()) {
        fuzz::require(nlohmann::ordered_json::parse(header) == nlohmann::ordered_json::parse(text),
                      "the argument header reads as the same JSON");
    }
    return 0;
}
