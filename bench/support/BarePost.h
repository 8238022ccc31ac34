#pragma once
// One POST made with libcurl alone, no client of ours around it: what the
// clients' requests are measured against. The body is sent from memory, or
// streamed from a file as the clients stream theirs.

#include <cstdint>
#include <string>
#include <vector>

namespace bench_support {

struct BarePost {
    std::string url;
    std::vector<std::string> headers;
    // Either the body itself, or the path of the file that holds it.
    const std::uint8_t* body = nullptr;
    std::size_t bodySize = 0;
    std::string bodyFile;
};

// True when the server answered 200.
bool barePost(const BarePost& post);

} // namespace bench_support
