// Requests to the sign-in listener, handed to its route as one connection's
// bytes: a return is accepted at most once, and only when its path is the
// expected one and the query the client reads holds the expected state.

#include "platform/net/FormEncoding.h"
#include "platform/services/LoopbackRedirectRoute.h"
#include "tests/fuzz/FuzzSupport.h"

#include <httplib.h>

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// One connection: reads the input, discards the answer.
class InputStream : public httplib::Stream {
public:
    InputStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* out, std::size_t count) override {
        const std::size_t taken = std::min(count, size_ - offset_);
        std::memcpy(out, data_ + offset_, taken);
        offset_ += taken;
        return static_cast<ssize_t>(taken);
    }
    ssize_t write(const char*, std::size_t count) override { return static_cast<ssize_t>(count); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 50000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8765;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    bool exhausted() const { return offset_ == size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

struct Server : httplib::Server {
    // Every request of the connection, as the listener's keep-alive of one allows.
    void serve(InputStream& stream) {
        for (int requests = 0; requests < 8 && !stream.exhausted(); ++requests) {
            bool closed = false;
            if (!process_request(stream, false, closed, nullptr) || closed) {
                return;
            }
        }
    }
};

constexpr const char* kPath = "/oauth/return";
constexpr const char* kState = "s7Qx-2Lw_9";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Server server;
    auto accepted = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> returns;
    addLoopbackReturnRoute(server, {kPath, "state", kState}, accepted,
                           [&returns](const std::string& target) { returns.push_back(target); });
    InputStream stream(data, size);
    server.serve(stream);
    fuzz::require(returns.size() <= 1, "a return is accepted at most once");
    for (const auto& target : returns) {
        fuzz::require(target.compare(0, std::strlen(kPath), kPath) == 0, "an accepted return has the path");
        fuzz::require(formValue(parseFormEncoded(queryOfUrl(target)), "state") == kState,
                      "the client reads the expected state from an accepted return");
    }
    return 0;
}
