// The journeys' disk preload on a program that syncs on both its threads:
// it announces itself, records each sync with its thread and file, names the
// main thread's, and slows the syncs it is asked to slow.

#include "tests/tools/SyncRecord.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// As the atomic writer names its temporary files: each write's own.
constexpr const char* kMainFile = "/main file.tmp-0123456789abcdef";

// What one run of the two-thread program leaves. The pid is for matching record entries to this
// process, and the timings are the ones the program printed.
struct ProgramRun {
    long pid = 0;
    std::map<std::string, long> milliseconds; // by "<thread> <call>"
};

// Starts the program with the preload and the record path set. Entries in `variables` are inserted
// afterwards, so they override any variable of the same name. The program's "<thread> <call> <ms>"
// output lines are read into milliseconds, and parsing stops at the first line that does not fit
// that shape.
ProgramRun runWithPreload(const std::string& folder, const std::map<QString, QString>& variables) {
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD",
                       QString::fromStdString(testing_support::buildDir() + "/libscribora_slow_sync.so"));
    environment.insert("SCRIBORA_SYNC_RECORD", QString::fromStdString(folder + "/record.txt"));
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    program.setProcessEnvironment(environment);
    program.start(SCRIBORA_SYNC_ON_TWO_THREADS,
                  {QString::fromStdString(folder + kMainFile), QString::fromStdString(folder + "/other")});
    ProgramRun run;
    EXPECT_TRUE(program.waitForStarted(10000));
    // Taken between start and finish, because the record's entries are keyed by the child's pid.
    run.pid = program.processId();
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    std::istringstream lines(program.readAllStandardOutput().toStdString());
    std::string thread, call;
    long ms = 0;
    while (lines >> thread >> call >> ms) {
        run.milliseconds[thread + " " + call] = ms;
    }
    return run;
}

TEST(SyncRecord, TheMainThreadsSyncsAreNamedWithTheirCallAndFile) {
    testing_support::TemporaryFolder folder;
    const ProgramRun run = runWithPreload(folder.path(), {});
    const auto record = sync_record::read(folder.path() + "/record.txt");
    EXPECT_TRUE(sync_record::loadedIn(record, run.pid));
    // pid + 1 stands for a process that never loaded the preload.
    EXPECT_FALSE(sync_record::loadedIn(record, run.pid + 1));
    std::vector<std::string> seen;
    for (const auto& sync : record.syncs) {
        EXPECT_EQ(sync.pid, run.pid);
        seen.push_back(std::string(sync.mainThread ? "main " : "bg ") + sync.call + " " + sync.file);
    }
    const std::string mainFile = folder.path() + kMainFile, other = folder.path() + "/other";
    // The main thread's two syncs come first: main runs its syncBoth to the end before it starts
    // the other thread, and then it joins that thread.
    EXPECT_EQ(seen, (std::vector<std::string>{"main fsync " + mainFile, "main syncfs " + mainFile,
                                              "bg fdatasync " + other, "bg syncfs " + other}));
    // The folder prefix becomes "~" and the hex suffix becomes "…". Both lines have count 1, so
    // they keep the map's order, fsync before syncfs.
    EXPECT_EQ(sync_record::mainThreadSyncs(record, run.pid, folder.path()),
              "  1 × fsync ~/main file.tmp-…\n  1 × syncfs ~/main file.tmp-…\n");
    EXPECT_EQ(sync_record::mainThreadSyncs(record, run.pid + 1, folder.path()), "");
}

TEST(SyncRecord, AskedSyncsWaitOnTheSlowDisk) {
    constexpr long kMs = 300;
    const struct {
        const char* name;
        bool mainToo;
    } cases[] = {{"off the main thread", false}, {"on every thread", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TemporaryFolder folder;
        std::map<QString, QString> variables{{"SCRIBORA_SLOW_SYNC_MS", QString::number(kMs)}};
        if (c.mainToo) {
            variables["SCRIBORA_SLOW_SYNC_MAIN"] = "1";
        }
        const ProgramRun run = runWithPreload(folder.path(), variables);
        // Four timings: main fsync, main syncfs, bg fdatasync and bg syncfs.
        ASSERT_EQ(run.milliseconds.size(), 4u);
        for (const auto& [sync, ms] : run.milliseconds) {
            // Without SCRIBORA_SLOW_SYNC_MAIN only the "bg" lines must show the wait; the main
            // lines are not checked.
            if (c.mainToo || sync.rfind("bg ", 0) == 0) {
                EXPECT_GE(ms, kMs) << sync;
            }
        }
        // The record holds the wait as the time on the disk.
        const auto record = sync_record::read(folder.path() + "/record.txt");
        for (const auto& sync : record.syncs) {
            if (c.mainToo || !sync.mainThread) {
                // The record is in seconds, so 300 ms is compared as 0.3.
                EXPECT_GE(sync.end - sync.start, kMs / 1000.0) << sync.call << " " << sync.file;
            }
        }
    }
}

TEST(SyncRecord, TheTimeOnTheDiskCountsSyncsUnderWayAtOnceOnce) {
    testing_support::TemporaryFolder folder;
    const std::string file = folder.path() + "/record.txt";
    {
        std::ofstream out(file);
        // Pid 8's sync spans the whole time range, so any leak of it into pid 7's totals would
        // show up.
        out << "loaded 7\n"
               "sync 7 bg fsync 1.0 3.0 /a\n"
               "sync 7 main fsync 2.0 4.0 /b\n"
               "sync 7 bg fdatasync 6.0 7.0 /a file\n"
               "sync 8 bg fsync 0.0 10.0 /c\n";
    }
    const auto record = sync_record::read(file);
    ASSERT_EQ(record.syncs.size(), 4u);
    EXPECT_EQ(record.syncs[2].file, "/a file");
    const struct {
        double from, to, seconds;
    } cases[] = {{0, 10, 4}, {2.5, 6.5, 2}, {4, 6, 0}, {3.5, 3.75, 0.25}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(sync_record::secondsOnTheDisk(record, 7, c.from, c.to), c.seconds)
            << c.from << " to " << c.to;
    }
}

} // namespace
