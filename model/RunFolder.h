#pragma once
// The working folder of one run (a sharing run) in Caches/Temp. It is locked
// for as long as this object lives, so that a start can tell the folders of
// runs that were killed from that of a run still going in another process on
// the same home; the lock goes with the process however it ends. The folder
// is removed when the object is destroyed.

#include <cstddef>
#include <memory>
#include <string>

namespace scribora {

class RunFolder {
public:
    // Makes Caches/Temp/<a name from `format` and the time> ("Sharing-%f")
    // and locks it; none when it cannot be made.
    static std::unique_ptr<RunFolder> create(const char* format);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return path_; }

    // Removes the folders in Caches/Temp whose names start with `prefix`
    // and that no live run holds. Returns how many went.
    static std::size_t removeAbandoned(const std::string& prefix);

private:
    RunFolder(std::string path, int lockDescriptor) : path_(std::move(path)), lock_(lockDescriptor) {}

    std::string path_;
    int lock_;
};

} // namespace scribora
