#pragma once
// What the file-host client needs to know about its service, from the
// application's settings (settings.json): the application key and secret the
// service registered, the access root, the three addresses of its API, the
// loopback port registered as the sign-in's redirect, and the time-outs.
// Nothing here has a built-in host or key.

#include <cstdint>
#include <string>

namespace platform {

struct FileHostConfig {
    std::string appKey;
    std::string appSecret;              // optional with PKCE; sent when set
    std::string accessRoot = "dropbox"; // "dropbox" (whole account) or "sandbox" (the app's folder)
    std::string authorizeUrl;           // the service's sign-in page in the browser
    std::string apiHost;                // token, refresh and revoke
    std::string contentHost;            // uploads
    int redirectPort = 53682;
    std::string redirectPath = "/filehost/return";
    double uploadTimeout = 60;  // seconds an upload may stand still
    double requestTimeout = 20; // the same for the other calls
    // Files above this go up in an upload session, in chunks of chunkSize.
    std::uint64_t sessionThreshold = 150ull * 1024 * 1024;
    std::uint64_t chunkSize = 8ull * 1024 * 1024;

    static FileHostConfig fromSettings();
    // Key and the three addresses present, and an access root the client knows.
    bool isComplete() const;
};

} // namespace platform
