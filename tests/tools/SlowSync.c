/* The journeys' disk, preloaded (LD_PRELOAD) into the application:
 *
 * - SCRIBORA_SLOW_SYNC_MS: every fsync, fdatasync and syncfs made off a
 *   process's main thread waits that many milliseconds first, as on a busy
 *   laptop, an old disk or a network home. The main thread is left alone
 *   (work that syncs there shows up as a slow interface, not as a late
 *   completion) unless SCRIBORA_SLOW_SYNC_MAIN=1.
 * - SCRIBORA_SYNC_RECORD: a file that gets "loaded <pid>" when a process
 *   takes this library, and "sync <pid> main|bg <call> <start> <end> <file>"
 *   after each sync, so a journey can tell that the disk it asked for is
 *   there, which thread flushed what and how long its disk held it
 *   (tests/tools/SyncRecord.h reads it).
 *
 * Both are read once, when the library loads. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long slowMs;
static int slowMainToo;
static char recordPath[4096];

/* One write on an O_APPEND descriptor: lines of threads and processes that
 * share the record never interleave. */
static void record(const char* line, size_t length) {
    if (!recordPath[0]) {
        return;
    }
    const int saved = errno;
    const int fd = open(recordPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!write(fd, line, length);
        close(fd);
    }
    errno = saved;
}

__attribute__((constructor)) static void loaded(void) {
    const char* ms = getenv("SCRIBORA_SLOW_SYNC_MS");
    slowMs = ms ? strtol(ms, NULL, 10) : 0;
    const char* main = getenv("SCRIBORA_SLOW_SYNC_MAIN");
    slowMainToo = main && strcmp(main, "1") == 0;
    const char* path = getenv("SCRIBORA_SYNC_RECORD");
    if (path && strlen(path) < sizeof recordPath) {
        strcpy(recordPath, path);
        char line[64];
        const int length = snprintf(line, sizeof line, "loaded %d\n", (int)getpid());
        record(line, (size_t)length);
    }
}

static int onMainThread(void) {
    return (pid_t)syscall(SYS_gettid) == getpid();
}

static void waitForTheDisk(int mainThread) {
    if (slowMs <= 0 || (mainThread && !slowMainToo)) {
        return;
    }
    struct timespec pause = {slowMs / 1000, (slowMs % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* When it began and ended (seconds on CLOCK_MONOTONIC): the time a process
 * spent on its disk. */
static void recordSync(const char* call, int fd, int mainThread, double start) {
    if (!recordPath[0]) {
        return;
    }
    const int saved = errno;
    const double end = now();
    char link[64], file[4096] = "?";
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, file, sizeof file - 1);
    file[n > 0 ? n : 1] = 0;
    char line[4200];
    const int length = snprintf(line, sizeof line, "sync %d %s %s %.6f %.6f %s\n", (int)getpid(),
                                mainThread ? "main" : "bg", call, start, end, file);
    record(line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    errno = saved;
}

/* Waits, syncs, then records: a sync that a quit waited on is in the record
 * once the process has ended. */
#define SLOW_SYNC(name)                                                                                      \
    int name(int fd) {                                                                                       \
        static int (*real)(int);                                                                             \
        if (!real) {                                                                                         \
            real = (int (*)(int))dlsym(RTLD_NEXT, #name);                                                    \
        }                                                                                                    \
        const int mainThread = onMainThread();                                                               \
        const double start = now();                                                                          \
        waitForTheDisk(mainThread);                                                                          \
        const int result = real(fd);                                                                         \
        recordSync(#name, fd, mainThread, start);                                                            \
        return result;                                                                                       \
    }

SLOW_SYNC(fsync)
SLOW_SYNC(fdatasync)
SLOW_SYNC(syncfs)
