// Syncs on its main thread and on another, for the sync preload's own test:
// `sync_on_two_threads MAIN_FILE OTHER_FILE` fsyncs and syncfs's the first
// on the main thread, fdatasyncs and syncfs's the second on a thread of its
// own, and prints "<thread> <call> <milliseconds>" for each.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

void timed(const char* thread, const char* call, int (*sync)(int), int fd) {
    const auto start = std::chrono::steady_clock::now();
    sync(fd);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::printf("%s %s %lld\n", thread, call, static_cast<long long>(ms));
}

void syncBoth(const char* thread, const char* path, const char* call, int (*sync)(int)) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path);
        return;
    }
    (void)!::write(fd, "x", 1);
    timed(thread, call, sync, fd);
    timed(thread, "syncfs", ::syncfs, fd);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sync_on_two_threads MAIN_FILE OTHER_FILE\n");
        return 2;
    }
    syncBoth("main", argv[1], "fsync", ::fsync);
    std::thread other(syncBoth, "bg", argv[2], "fdatasync", ::fdatasync);
    other.join();
    return 0;
}
