/* A slow disk for the journeys: preloaded (LD_PRELOAD), it makes every
 * fsync and fdatasync made off a process's main thread wait
 * SCRIBORA_SLOW_SYNC_MS milliseconds first, as on a busy laptop, an old disk
 * or a network home. The main thread is left alone: work that syncs there
 * shows up as a slow interface, not as a late completion. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static void waitIfOffMainThread(void) {
    if ((pid_t)syscall(SYS_gettid) == getpid()) {
        return;
    }
    const char* text = getenv("SCRIBORA_SLOW_SYNC_MS");
    const long ms = text ? strtol(text, NULL, 10) : 0;
    if (ms <= 0) {
        return;
    }
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) {
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    }
    waitIfOffMainThread();
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) {
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    }
    waitIfOffMainThread();
    return real(fd);
}
