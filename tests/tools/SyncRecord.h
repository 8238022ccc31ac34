#pragma once
// Reads the record that the slow-disk preload (SlowSync.c) keeps when
// SCRIBORA_SYNC_RECORD names a file: which processes took the preload, and
// each fsync, fdatasync and syncfs with its process, thread and file.

#include <string>
#include <vector>

namespace sync_record {

struct Sync {
    long pid = 0;
    bool mainThread = false;
    std::string call; // "fsync", "fdatasync" or "syncfs"
    double start = 0; // seconds on the steady clock, slow disk's wait included
    double end = 0;
    std::string file;
};

struct Record {
    std::vector<long> loaded; // processes that took the preload
    std::vector<Sync> syncs;
};

// An absent file is an empty record.
Record read(const std::string& file);

bool loadedIn(const Record& record, long pid);

// The seconds between `from` and `to` (the steady clock's) in which process
// `pid` had a sync under way on any thread: the time its disk held it.
double secondsOnTheDisk(const Record& record, long pid, double from, double to);

// The syncs process `pid` made on its main thread, one line per call and
// file with its count, most first ("  12 × fsync ~/Library/…"; `home` is
// written "~", and the atomic writer's temporary files "<name>.tmp-…"); empty
// when there were none.
std::string mainThreadSyncs(const Record& record, long pid, const std::string& home);

} // namespace sync_record
