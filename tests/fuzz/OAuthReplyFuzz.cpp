// The note service's OAuth 1.0a form replies and the sign-in's return query:
// the fields of any text encode and read back the same, and a request
// signed with them has a signature of HMAC-SHA1's length.

#include "platform/net/FormEncoding.h"
#include "platform/services/OAuth1Signer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FormFields reply = parseFormEncoded(text);
    fuzz::require(parseFormEncoded(formEncode(reply)) == reply, "form fields encode and read back the same");
    // As the sign-in's return URL.
    const std::string url = "http://127.0.0.1:1/oauth/return?" + std::string(text);
    fuzz::require(parseFormEncoded(queryOfUrl(url)) == parseFormEncoded(text.substr(0, text.find('#'))),
                  "the query of a return is its text up to the fragment");

    const OAuth1Credentials credentials{"consumer", "consumer secret",
                                        formValue(reply, "oauth_token").value_or(""),
                                        formValue(reply, "oauth_token_secret").value_or("")};
    const FormFields signedFields =
        OAuth1Signer::sign("GET", "https://service.test/oauth", reply, credentials, 1700000000, "nonce");
    fuzz::require(!signedFields.empty() && signedFields.back().first == "oauth_signature" &&
                      signedFields.back().second.size() == 28,
                  "the signature is last and of HMAC-SHA1's length in base64");
    return 0;
}
