#pragma once
// A note service on 127.0.0.1 (a port the system picks) speaking the shapes
// the client uses: the OAuth 1.0a token endpoint (/oauth, each request's
// HMAC-SHA1 signature checked), the authorize page (/OAuth.action, which
// sends the browser back to the callback, approving or turning down), and
// the note store (/shard/s1/notestore: listNotebooks and createNote in
// Thrift binary, every created note recorded). Error modes per endpoint.

#include "platform/net/HttpServerThread.h"
#include "platform/services/NoteStoreTypes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace sharing_test {

class NoteServiceTestServer {
public:
    static constexpr const char* kConsumerKey = "scribora";
    static constexpr const char* kConsumerSecret = "0123456789abcdef";
    static constexpr const char* kAccessToken = "S=s1:U=1:E=1:C=2:P=3:A=scribora:H=secret";

    // Unconfirmed grants a request token without confirming the callback;
    // Oversize grants with replies padded past the client's cap.
    enum class TokenMode { Grant, Fail, Unconfirmed, Oversize };
    // ForeignToken approves but names another request's token in the return.
    enum class AuthorizeMode { Approve, Decline, ForeignToken };
    // Oversize answers well, with one notebook name past the client's reply cap.
    enum class StoreMode { Answer, UserException, ServerError, Stall, Oversize };

    NoteServiceTestServer();
    ~NoteServiceTestServer();

    std::string baseUrl() const;
    std::string noteStoreUrl() const { return baseUrl() + "/shard/s1/notestore"; }

    void setTokenMode(TokenMode mode);
    void setAuthorizeMode(AuthorizeMode mode);
    void setStoreMode(StoreMode mode, std::int32_t errorCode = 0);
    void setNotebooks(std::vector<platform::notestore::Notebook> notebooks);
    // The note store URL the access reply names (default: noteStoreUrl()).
    void setAnnouncedNoteStoreUrl(std::string url);
    // The access reply's "edam_expires" (default: the year 2100, in milliseconds).
    void setAnnouncedExpiry(std::string expires);
    // Lets stalled note store requests answer (with a server error).
    void release();

    struct CreatedNote {
        std::string token;
        platform::notestore::Note note;
    };
    std::vector<CreatedNote> createdNotes() const;
    std::vector<std::string> storeCalls() const; // call names, in order
    int tokenRequests() const;
    int badSignatures() const;

    // What a browser does with the authorize URL: asks it and follows the
    // redirect into the application's listener. Returns the final status.
    static int visit(const std::string& url);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<httplib::Server> server_;
    platform::HttpServerThread serving_;
    int port_ = 0;
};

} // namespace sharing_test
