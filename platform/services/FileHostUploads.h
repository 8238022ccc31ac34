#pragma once
// Uploads to the file host through its account's authorised calls: small
// files in one request, files above the session threshold in an upload
// session of chunks. Bodies are streamed from their file, never held whole.
// One upload runs at a time. Main thread only; completions run on the main
// loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class FileHostAccount;
class WatchedRequest;

class FileHostUploads : public std::enable_shared_from_this<FileHostUploads> {
public:
    struct Result {
        bool succeeded = false;
        std::string remotePath; // as the service reports it
        std::string error;
    };
    using Completion = std::function<void(const Result&)>;

    static std::shared_ptr<FileHostUploads> create(std::shared_ptr<FileHostAccount> account);
    ~FileHostUploads();
    FileHostUploads(const FileHostUploads&) = delete;
    FileHostUploads& operator=(const FileHostUploads&) = delete;

    // Uploads the file at `localPath` to `remotePath` ("/Folder/name"), adding
    // a new file (renamed by the service when the name is taken), in place of
    // a running upload. `progressed` runs whenever bytes move.
    void upload(const std::string& remotePath, const std::string& localPath, Completion completion,
                std::function<void()> progressed = {});
    bool isUploading() const { return upload_ != nullptr; }
    // The running upload's completion never runs.
    void cancel();

    // The JSON argument header's text: non-ASCII characters and DEL escaped
    // as \uXXXX, so the header stays ASCII.
    static std::string headerJson(const std::string& utf8Json);

private:
    explicit FileHostUploads(std::shared_ptr<FileHostAccount> account);

    struct Upload;

    void step();
    void finish(Result result);

    std::shared_ptr<FileHostAccount> account_;
    std::shared_ptr<Upload> upload_;
    std::shared_ptr<WatchedRequest> running_; // the upload's request in flight
};

} // namespace platform
