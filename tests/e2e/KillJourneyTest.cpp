// Killing the application while it saves: with --save-loop it stores every
// notebook round after round (" #<round>" in the titles); SIGKILL at random
// moments of that burst must leave each archive whole, either the round last
// reported stored or the one being written, and every start must read them all.

#include "model/FilesUtils.h"
#include "model/LibraryFiles.h"
#include "model/Note.h"
#include "model/Page.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/NotebookFiles.h"

#include <QThread>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

namespace e2e {
namespace {

constexpr int kKills = 20;

// Round of each notebook by its base title, from "Name #round" (no suffix: round 0).
std::map<std::string, int> roundsOf(const std::vector<std::string>& titles) {
    static const std::regex withRound("^(.*) #([0-9]+)$");
    std::map<std::string, int> rounds;
    for (const auto& title : titles) {
        std::smatch match;
        if (std::regex_match(title, match, withRound)) {
            rounds[match[1]] = std::stoi(match[2]);
        } else {
            rounds[title] = 0;
        }
    }
    return rounds;
}

// The count of the last "Screen: library (N notebooks)" line, or -1.
int listedCount(const std::vector<std::string>& lines) {
    static const std::regex library(R"(Screen: library \(([0-9]+) notebooks\))");
    int count = -1;
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_search(line, match, library)) {
            count = std::stoi(match[1]);
        }
    }
    return count;
}

// What a start reads: the round of each notebook by its base title, and the
// base title of each archive (the log names notebooks by archive only).
struct Stored {
    std::map<std::string, int> rounds;
    std::map<std::string, std::string> titleOfArchive;
};

Stored readBack(const std::vector<std::shared_ptr<scribora::Note>>& notes) {
    Stored stored;
    std::vector<std::string> titles;
    for (const auto& note : notes) {
        titles.push_back(note->noteTitle().value_or(""));
        // Archives are named by the notebook's identifier written with "%f".
        stored.titleOfArchive[std::to_string(note->noteID())] = roundsOf({titles.back()}).begin()->first;
    }
    stored.rounds = roundsOf(titles);
    return stored;
}

// The last round of each notebook that the log reports stored: each
// "Save loop: round N" line is followed by the stores of that round.
std::map<std::string, int> lastStored(const std::vector<std::string>& lines,
                                      const std::map<std::string, std::string>& titleOfArchive) {
    static const std::regex round("Save loop: round ([0-9]+)$");
    static const std::regex stored("Stored notebook (.*)$");
    std::map<std::string, int> rounds;
    int current = -1;
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_search(line, match, round)) {
            current = std::stoi(match[1]);
        } else if (current >= 0 && std::regex_search(line, match, stored)) {
            const auto title = titleOfArchive.find(match[1]);
            if (title != titleOfArchive.end()) {
                rounds[title->second] = current;
            }
        }
    }
    return rounds;
}

// SCRIBORA_KILL_SEED repeats a failure's moments; else a new seed.
unsigned killSeed() {
    const char* text = std::getenv("SCRIBORA_KILL_SEED");
    return text ? unsigned(std::strtoul(text, nullptr, 10)) : std::random_device{}();
}

using KillJourney = JourneyTest;

TEST_F(KillJourney, EveryStartAfterAKillWhileSavingReadsEveryNotebookWhole) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(createNotebook("Trip", false));
    ASSERT_NO_FATAL_FAILURE(drawStroke({150, 150}, {450, 250}));
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const unsigned seed = killSeed();
    SCOPED_TRACE("SCRIBORA_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<std::string, int> reported{{"Trip", 0}, {"Ideas", 0}};
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE("start " + std::to_string(kill + 1));
        // What this start will read, read the same way before it begins.
        const Stored onDisk = readBack(notebooksOnDisk());
        ASSERT_EQ(onDisk.rounds.size(), 2u);
        for (const auto& [name, round] : reported) {
            ASSERT_TRUE(onDisk.rounds.count(name)) << name;
            // The round last reported, or the next one caught between its write and its report.
            EXPECT_GE(onDisk.rounds.at(name), round) << name << ": an older version came back";
            EXPECT_LE(onDisk.rounds.at(name), round + 1) << name << ": a version that was never written";
        }
        ASSERT_NO_FATAL_FAILURE(launch({"--save-loop"}));
        ASSERT_EQ(listedCount(app().lines()), 2) << "a notebook was not read";
        if (kill == kKills) {
            break;
        }
        // Some saves in, then a moment of the next one.
        const int saves = std::uniform_int_distribution<int>(1, 12)(random);
        // Store by store: a slow disk makes each one slower, however many are awaited.
        for (int stored = 1; stored <= saves; ++stored) {
            ASSERT_TRUE(waitForAll(std::vector<std::string>(std::size_t(stored), "Stored notebook")));
        }
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        ASSERT_NO_FATAL_FAILURE(this->kill());
        reported = onDisk.rounds;
        for (const auto& [name, round] : lastStored(lastRunLines(), onDisk.titleOfArchive)) {
            reported[name] = round;
        }
    }
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    // Read the way the application reads them: whole, with the drawing still there.
    const auto notes = notebooksOnDisk();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& note : notes) {
        if (note->noteTitle().value_or("").rfind("Trip", 0) == 0) {
            ASSERT_EQ(note->pages().size(), 1u);
            EXPECT_EQ(inkedPoints(*note->pages().front(), {{150, 150}, {225, 185}}), 2);
        }
    }
}

// Closing a notebook commits its drawing to a new file and lets the former one
// go once the archive naming the new one is on disk. SIGKILL at random moments
// of that, before or just after the store, must never cost a file that an
// archive on disk names; once a start's sweep is done the Library holds
// exactly the files the archives name.
TEST_F(KillJourney, AKillWhileADrawingIsReplacedKeepsEveryFileAnArchiveNames) {
    constexpr int kRounds = 12;
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(createNotebook("Trip", false));
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const unsigned seed = killSeed();
    SCOPED_TRACE("SCRIBORA_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    // The strokes of the rounds whose store was seen before the kill.
    std::vector<QPoint> stored;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(launch());
        // The notebook closed last comes first.
        ASSERT_NO_FATAL_FAILURE(openNotebook(0));
        const QPoint from(150, 300 + 25 * round);
        ASSERT_NO_FATAL_FAILURE(drawStroke(from, from + QPoint(300, 100)));
        tap(layout::kHomeButton);
        const bool afterStore = std::bernoulli_distribution(0.5)(random);
        if (afterStore) {
            // The former drawing is removed right after this line.
            ASSERT_TRUE(waitFor("Stored notebook"));
            QThread::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        } else {
            QThread::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(random));
        }
        ASSERT_NO_FATAL_FAILURE(this->kill());
        if (afterStore) {
            // The stroke's start and the middle of its first half.
            stored.insert(stored.end(), {from, from + QPoint(75, 35)});
        }

        const auto notes = notebooksOnDisk();
        ASSERT_EQ(notes.size(), 2u) << "a notebook was not read";
        for (const auto& note : notes) {
            for (const auto& name : scribora::filesNamedBy(*note)) {
                EXPECT_TRUE(std::filesystem::exists(scribora::FilesUtils::getLibraryFolder() + "/" + name))
                    << name << " is named by an archive but gone";
            }
        }
        const auto trip = notebookTitled(notes, "Trip");
        ASSERT_TRUE(trip);
        EXPECT_EQ(inkedPoints(*trip->pages().front(), stored), int(stored.size()))
            << "a stored stroke is missing";
    }
    // A start sweeps what the kills left; the quit waits for the pool's work.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));
    scribora::LibraryNames named;
    for (const auto& note : notebooksOnDisk()) {
        named.merge(scribora::filesNamedBy(*note));
    }
    EXPECT_EQ(scribora::notebookFilesInLibrary(), named);
}

} // namespace
} // namespace e2e
