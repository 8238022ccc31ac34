/*
 * Checks the OAuth 1.0a signer and the form-encoding helpers beside it. sign adds the oauth_
 * protocol parameters to the request's own fields and returns them with oauth_signature appended.
 * signatureBaseString and signature expose its two steps, so a test can rebuild the signature from
 * the unsigned fields. baseStringUri normalizes the URL that enters the base string. Fixing the
 * timestamp and nonce makes every signature here reproducible.
 */
#include "platform/services/OAuth1Signer.h"

#include <gtest/gtest.h>

namespace {

using platform::FormFields;
using platform::OAuth1Signer;

// The worked example of the widely published OAuth 1.0a signing walkthrough.
TEST(OAuth1Signer, SignsThePublishedExample) {
    // As the second test's use of them bears out, the strings are, in order: consumer key,
    // consumer secret, token and token secret.
    platform::OAuth1Credentials credentials{
        "xvz1evFS4wEEPTGEFPHBog", "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
        "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb", "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"};
    // The method is given in lower case, so the published signature only comes out if the signer
    // upper-cases it in the base string.
    const auto signed_ = OAuth1Signer::sign(
        "post", "https://api.twitter.com/1/statuses/update.json",
        {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}, {"include_entities", "true"}},
        credentials, 1318622958, "kYotEXT2O6HLytqSBjZhhP0tQBN6hTwwHzWo9WJ6va");
    EXPECT_EQ(platform::formValue(signed_, "oauth_signature"), "tnnArxj06cWHq44gCs1OSKk/jLY=");
    // The signature is the last field, and the next test relies on this to cut it off.
    EXPECT_EQ(signed_.back().first, "oauth_signature");
}

TEST(OAuth1Signer, NoTokenMeansNoTokenParameterAndAnEmptyTokenSecret) {
    const platform::OAuth1Credentials credentials{"key", "secret", "", ""};
    // oauth_callback comes in as an ordinary request parameter and is signed with the rest.
    const auto signed_ = OAuth1Signer::sign("GET", "http://127.0.0.1/oauth",
                                            {{"oauth_callback", "http://a/b?c=d"}}, credentials, 1, "n");
    EXPECT_FALSE(platform::formValue(signed_, "oauth_token"));
    // Dropping the last field leaves exactly the fields that were signed.
    FormFields unsigned_(signed_.begin(), signed_.end() - 1);
    const auto base = OAuth1Signer::signatureBaseString("GET", "http://127.0.0.1/oauth", unsigned_);
    // Values are percent-encoded twice: once as parameters and again as part of the base string.
    // For example ":" becomes "%3A" and then "%253A". Names are sorted, and with an empty token
    // there is no oauth_token between oauth_timestamp and oauth_version.
    EXPECT_EQ(base,
              "GET&http%3A%2F%2F127.0.0.1%2Foauth&oauth_callback%3Dhttp%253A%252F%252Fa%252Fb%253Fc%253Dd"
              "%26oauth_consumer_key%3Dkey%26oauth_nonce%3Dn%26oauth_signature_method%3DHMAC-SHA1"
              "%26oauth_timestamp%3D1%26oauth_version%3D1.0");
    // The key is the consumer secret joined with an empty token secret.
    EXPECT_EQ(platform::formValue(signed_, "oauth_signature"), OAuth1Signer::signature(base, "secret", ""));
}

TEST(OAuth1Signer, TheBaseStringUriIsTheUrlsNormalForm) {
    // Scheme and host are lower-cased, and a port is dropped only when it is that scheme's default
    // (80 for http, 443 for https), so https on :80 keeps it. Query and fragment go, an empty path
    // becomes "/", and path case, escapes and IPv6 brackets stay.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://EXAMPLE.COM:80/r%20v/X?id=123", "http://example.com/r%20v/X"},
        {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
        {"https://Sandbox.Example.com:443/oauth#frag", "https://sandbox.example.com/oauth"},
        {"http://example.com", "http://example.com/"},
        {"https://example.com:80/Path/Keeps/Case", "https://example.com:80/Path/Keeps/Case"},
        {"http://127.0.0.1:8080/oauth", "http://127.0.0.1:8080/oauth"},
        {"http://[::1]:8080/oauth", "http://[::1]:8080/oauth"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(OAuth1Signer::baseStringUri(url), expected) << url;
    }
    EXPECT_FALSE(OAuth1Signer::baseStringUri("not a url"));
    const FormFields parameters{{"a", "1"}};
    // The URL's query is neither in the URI nor added to the parameters, so both base strings are
    // equal.
    EXPECT_EQ(OAuth1Signer::signatureBaseString("GET", "HTTPS://Example.com:443/oauth?x=1", parameters),
              OAuth1Signer::signatureBaseString("GET", "https://example.com/oauth", parameters));
}

TEST(FormEncoding, RoundTripsAndDecodesReplies) {
    // Space, "&", "=", "+", "/", non-ASCII and an empty value must all survive a round trip.
    const FormFields fields{{"a b", "c&d=e"}, {"ü", ""}, {"k", "+/"}};
    EXPECT_EQ(platform::parseFormEncoded(platform::formEncode(fields)), fields);
    const auto reply = platform::parseFormEncoded("oauth_token=S%3Ds1%3AU%3D1&oauth_token_secret=&edam_"
                                                  "noteStoreUrl=https%3A%2F%2Fh%2Fshard%2Fs1%2Fnotestore&x");
    EXPECT_EQ(platform::formValue(reply, "oauth_token"), "S=s1:U=1");
    EXPECT_EQ(platform::formValue(reply, "oauth_token_secret"), "");
    EXPECT_EQ(platform::formValue(reply, "edam_noteStoreUrl"), "https://h/shard/s1/notestore");
    // A field with no "=" reads as an empty value, like "oauth_token_secret=".
    EXPECT_EQ(platform::formValue(reply, "x"), "");
    // The query is the text between "?" and "#", returned undecoded.
    EXPECT_EQ(platform::queryOfUrl("http://h/p?a=1&b=%zz#frag"), "a=1&b=%zz");
    // Malformed or truncated escapes are kept as they are rather than rejected.
    EXPECT_EQ(platform::percentDecode("%zz%4"), "%zz%4");
}

} // namespace
