#include "NoteServiceTestServer.h"

#include "platform/net/FormEncoding.h"
#include "platform/services/NoteStoreClient.h"
#include "platform/services/NoteStoreCodec.h"
#include "platform/services/OAuth1Signer.h"
#include "platform/services/ThriftBinary.h"

#include <httplib.h>

#include <chrono>

namespace sharing_test {

// Qualified names only: a using-directive here would reach the test sources
// compiled after this one in its batch.
namespace notestore = platform::notestore;
using platform::thrift::BinaryReader;
using platform::thrift::BinaryWriter;
using platform::thrift::MessageType;
using platform::thrift::Type;

namespace {

// Fixed request-token credentials. The first OAuth leg hands these out, and the access leg must
// send back the token and the verifier. The authorize redirect echoes the token.
constexpr const char* kRequestToken = "request-token";
constexpr const char* kRequestTokenSecret = "request-secret";
constexpr const char* kVerifier = "verifier-1";

// Copies the request's parameters into an ordered list for the signer and the form helpers;
// repeated names stay as separate entries.
platform::FormFields paramsOf(const httplib::Request& request) {
    platform::FormFields fields;
    for (const auto& [name, value] : request.params) {
        fields.emplace_back(name, value);
    }
    return fields;
}

} // namespace

// Every read or write of these fields takes mutex, which is mutable so the const getters can lock
// it. The handlers capture their own copy of the shared_ptr instead of reaching State through the
// object.
struct NoteServiceTestServer::State {
    mutable std::mutex mutex;
    // Signalled by release(). A Stall wait checks isReleased, so a release that happens before a
    // request arrives still lets that request through at once.
    std::condition_variable released;
    bool isReleased = false;
    TokenMode tokenMode = TokenMode::Grant;
    AuthorizeMode authorizeMode = AuthorizeMode::Approve;
    StoreMode storeMode = StoreMode::Answer;
    std::int32_t errorCode = 0;
    std::vector<notestore::Notebook> notebooks;
    std::string announcedUrl;
    std::string announcedExpiry = "4102444800000";
    // The oauth_callback of the latest request-token call. While it is empty, /OAuth.action
    // answers 400.
    std::string callback;
    std::vector<CreatedNote> created;
    // Names of note store calls that parsed, in arrival order, including calls that the mode then
    // fails.
    std::vector<std::string> calls;
    // tokenRequests counts every /oauth hit, good or bad; badSignatures counts only the hits whose
    // consumer key or signature did not match.
    int tokenRequests = 0;
    int badSignatures = 0;
};

NoteServiceTestServer::NoteServiceTestServer()
    : state_(std::make_shared<State>()), server_(std::make_unique<httplib::Server>()) {
    auto state = state_;
    // A request without oauth_token is a request-token call, and one with it is an access-token
    // call. The signature is recomputed over every other parameter, with this server's own address
    // in the base string. The key is the consumer secret plus the request-token secret on the
    // access leg, or an empty token secret on the first leg.
    server_->Get("/oauth", [this, state](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(state->mutex);
        ++state->tokenRequests;
        auto params = paramsOf(request);
        const auto signature = platform::formValue(params, "oauth_signature").value_or("");
        // oauth_signature is removed before the base string is built, because the signature cannot
        // cover itself.
        std::erase_if(params, [](const auto& field) { return field.first == "oauth_signature"; });
        const bool access = platform::formValue(params, "oauth_token").has_value();
        const auto base = platform::OAuth1Signer::signatureBaseString("GET", baseUrl() + "/oauth", params);
        const bool signedWell = platform::formValue(params, "oauth_consumer_key") == kConsumerKey &&
                                signature == platform::OAuth1Signer::signature(
                                                 base, kConsumerSecret, access ? kRequestTokenSecret : "");
        if (!signedWell) {
            ++state->badSignatures;
        }
        // A bad signature, Fail mode, or an access call with the wrong token or verifier each get
        // 401. A bad signature was already counted above, even when the mode would have failed the
        // request anyway.
        if (!signedWell || state->tokenMode == TokenMode::Fail ||
            (access && (platform::formValue(params, "oauth_token") != kRequestToken ||
                        platform::formValue(params, "oauth_verifier") != kVerifier))) {
            response.status = 401;
            return;
        }
        if (!access) {
            // Kept for /OAuth.action to redirect to. A request with no callback stores an empty
            // string, which makes the later authorize visit fail.
            state->callback = platform::formValue(params, "oauth_callback").value_or("");
            platform::FormFields reply{{"oauth_token", kRequestToken},
                                       {"oauth_token_secret", kRequestTokenSecret}};
            // Unconfirmed leaves out oauth_callback_confirmed. Oversize appends a padding value of
            // kMaxReplyBytes characters, so the encoded reply is larger than that cap.
            if (state->tokenMode != TokenMode::Unconfirmed) {
                reply.emplace_back("oauth_callback_confirmed", "true");
            }
            if (state->tokenMode == TokenMode::Oversize) {
                reply.emplace_back("padding", std::string(platform::NoteStoreClient::kMaxReplyBytes, 'p'));
            }
            response.set_content(platform::formEncode(reply), "application/x-www-form-urlencoded");
            return;
        }
        // An empty override means unset, so the default is this server's own store path; setting
        // the override back to an empty string restores that default.
        const auto storeUrl = state->announcedUrl.empty() ? noteStoreUrl() : state->announcedUrl;
        response.set_content(platform::formEncode({{"oauth_token", kAccessToken},
                                                   {"oauth_token_secret", ""},
                                                   {"edam_shard", "s1"},
                                                   {"edam_userId", "1"},
                                                   {"edam_expires", state->announcedExpiry},
                                                   {"edam_noteStoreUrl", storeUrl}}),
                             "application/x-www-form-urlencoded");
    });
    // Needs the request token and a stored callback, or it answers 400. It redirects to the
    // callback with oauth_token, which is another-request under ForeignToken, and adds
    // oauth_verifier unless the mode is Decline.
    server_->Get("/OAuth.action", [state](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(state->mutex);
        if (request.get_param_value("oauth_token") != kRequestToken || state->callback.empty()) {
            response.status = 400;
            return;
        }
        platform::FormFields back{{"oauth_token", state->authorizeMode == AuthorizeMode::ForeignToken
                                                      ? "another-request"
                                                      : kRequestToken}};
        if (state->authorizeMode != AuthorizeMode::Decline) {
            back.emplace_back("oauth_verifier", kVerifier);
        }
        // Chooses the separator from the callback. For example, cb?x=1 becomes
        // cb?x=1&oauth_token=request-token&oauth_verifier=verifier-1, while a callback with no
        // query gets ? instead.
        const char joiner = state->callback.find('?') == std::string::npos ? '?' : '&';
        response.set_redirect(state->callback + joiner + platform::formEncode(back));
    });
    // Expects a Call message holding field 1, the auth token string, and field 2, a Note struct;
    // any other field is skipped. It takes a unique_lock because a Stall wait needs one.
    server_->Post("/shard/s1/notestore", [state](const httplib::Request& request,
                                                 httplib::Response& response) {
        std::unique_lock lock(state->mutex);
        const platform::Bytes body(request.body.begin(), request.body.end());
        BinaryReader reader(body);
        std::string name;
        MessageType type{};
        std::int32_t sequence = 0;
        Type fieldType{};
        std::int16_t id = 0;
        std::string token;
        notestore::Note note;
        bool ok = reader.readMessageBegin(name, type, sequence) && type == MessageType::Call;
        while (ok && reader.readFieldBegin(fieldType, id) && fieldType != Type::Stop) {
            if (id == 1 && fieldType == Type::String) {
                token = reader.readString();
            } else if (id == 2 && fieldType == Type::Struct) {
                ok = notestore::readNote(reader, note);
            } else {
                ok = reader.skip(fieldType);
            }
        }
        // The loop can also end on a failed readFieldBegin, and the result of readString is never
        // checked, so ok alone does not cover every read; reader.ok() is checked as well. The
        // Content-Type is checked only after the body has been parsed.
        if (!ok || !reader.ok() || request.get_header_value("Content-Type") != "application/x-thrift") {
            response.status = 400;
            return;
        }
        // Recorded before the mode applies, so stalled and failing calls still appear in
        // storeCalls().
        state->calls.push_back(name);
        if (state->storeMode == StoreMode::Stall) {
            // The wait gives up the mutex until release() is called or 30 seconds pass. Either way
            // the call then gets 500 below. Other handlers and the setters can run while it waits.
            state->released.wait_for(lock, std::chrono::seconds(30), [&] { return state->isReleased; });
        }
        if (state->storeMode == StoreMode::ServerError || state->storeMode == StoreMode::Stall) {
            response.status = 500;
            return;
        }
        platform::Bytes reply;
        BinaryWriter writer(reply);
        writer.messageBegin(name, MessageType::Reply, sequence);
        // A wrong token takes precedence over the mode and always gets kInvalidAuth; otherwise
        // UserException sends errorCode. Either one goes out as result field 1, a struct holding
        // an i32 field 1.
        if (state->storeMode == StoreMode::UserException || token != kAccessToken) {
            writer.fieldBegin(Type::Struct, 1);
            writer.i32Field(1, token != kAccessToken ? notestore::Failure::kInvalidAuth : state->errorCode);
            writer.fieldStop();
        } else if (name == "listNotebooks") {
            // Works on a copy, so Oversize's extra notebook, with a kMaxReplyBytes-long name,
            // never reaches the stored list. The reply is field 0, a list of structs with guid as
            // field 1 and name as field 2. A missing guid or name is written as an empty string.
            auto notebooks = state->notebooks;
            if (state->storeMode == StoreMode::Oversize) {
                notebooks.push_back({"big", std::string(platform::NoteStoreClient::kMaxReplyBytes, 'n')});
            }
            writer.fieldBegin(Type::List, 0);
            writer.listBegin(Type::Struct, static_cast<std::int32_t>(notebooks.size()));
            for (const auto& notebook : notebooks) {
                writer.stringField(1, notebook.guid.value_or(""));
                writer.stringField(2, notebook.name.value_or(""));
                writer.fieldStop();
            }
        } else {
            // Any call name other than listNotebooks is handled as a note creation. The guid
            // counts the created notes, so the first note gets note-1 and the third gets note-3,
            // and the reply echoes the sent title.
            state->created.push_back({token, note});
            notestore::Note stored;
            stored.guid = "note-" + std::to_string(state->created.size());
            stored.title = note.title;
            writer.fieldBegin(Type::Struct, 0);
            notestore::writeNote(writer, stored);
        }
        // Closes the reply's outer struct. The exception branch closed its inner struct before
        // reaching this line.
        writer.fieldStop();
        response.set_content(std::string(reply.begin(), reply.end()), "application/x-thrift");
    });
    // baseUrl() and noteStoreUrl() are built from this port.
    port_ = serving_.start(*server_);
}

// release() runs first, so a handler waiting under Stall wakes at once instead of running out its
// 30 seconds.
NoteServiceTestServer::~NoteServiceTestServer() {
    release();
    serving_.stop();
}

std::string NoteServiceTestServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void NoteServiceTestServer::setTokenMode(TokenMode mode) {
    std::lock_guard lock(state_->mutex);
    state_->tokenMode = mode;
}

void NoteServiceTestServer::setAuthorizeMode(AuthorizeMode mode) {
    std::lock_guard lock(state_->mutex);
    state_->authorizeMode = mode;
}

// errorCode is read only under UserException.
void NoteServiceTestServer::setStoreMode(StoreMode mode, std::int32_t errorCode) {
    std::lock_guard lock(state_->mutex);
    state_->storeMode = mode;
    state_->errorCode = errorCode;
}

void NoteServiceTestServer::setNotebooks(std::vector<notestore::Notebook> notebooks) {
    std::lock_guard lock(state_->mutex);
    state_->notebooks = std::move(notebooks);
}

void NoteServiceTestServer::setAnnouncedNoteStoreUrl(std::string url) {
    std::lock_guard lock(state_->mutex);
    state_->announcedUrl = std::move(url);
}

void NoteServiceTestServer::setAnnouncedExpiry(std::string expires) {
    std::lock_guard lock(state_->mutex);
    state_->announcedExpiry = std::move(expires);
}

// The flag is set under the lock and notified after the lock is dropped; because each wait checks
// the flag, no wake-up is lost. The flag is never cleared, so later Stall requests go straight to
// 500.
void NoteServiceTestServer::release() {
    {
        std::lock_guard lock(state_->mutex);
        state_->isReleased = true;
    }
    state_->released.notify_all();
}

// Returns copies, so a test can inspect them while handlers keep adding to the originals.
std::vector<NoteServiceTestServer::CreatedNote> NoteServiceTestServer::createdNotes() const {
    std::lock_guard lock(state_->mutex);
    return state_->created;
}

std::vector<std::string> NoteServiceTestServer::storeCalls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

int NoteServiceTestServer::tokenRequests() const {
    std::lock_guard lock(state_->mutex);
    return state_->tokenRequests;
}

int NoteServiceTestServer::badSignatures() const {
    std::lock_guard lock(state_->mutex);
    return state_->badSignatures;
}

int NoteServiceTestServer::visit(const std::string& url) {
    const auto schemeEnd = url.find("://");
    const auto pathStart = url.find('/', schemeEnd + 3);
    httplib::Client client(url.substr(0, pathStart));
    client.set_follow_location(true);
    const auto result = client.Get(url.substr(pathStart));
    return result ? result->status : -1;
}

} // namespace sharing_test
