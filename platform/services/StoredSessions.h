#pragma once
// The services' sessions as the secret store keeps them: small JSON objects
// of texts. Read back, a session that is not an object, lacks its token or
// holds a field of another type is damaged and reads as none (logged, never
// thrown), so the user is asked to sign in again.

#include <optional>
#include <string>

namespace platform {

// The note service: {"token", "noteStoreUrl", "expires"?}.
struct NoteServiceLink {
    std::string token;
    std::string noteStoreUrl;
    std::optional<double> expires; // seconds since 1970
};
std::optional<NoteServiceLink> readNoteServiceLink(const std::string& text);
std::string storedNoteServiceLink(const NoteServiceLink& link);

// The file host: {"access_token", "refresh_token"}.
struct FileHostTokens {
    std::string accessToken;
    std::string refreshToken;
};
std::optional<FileHostTokens> readFileHostTokens(const std::string& text);
std::string storedFileHostTokens(const FileHostTokens& tokens);

} // namespace platform
