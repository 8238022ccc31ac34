// Killing the application while it saves: with --save-loop it stores every
// notebook round after round (" #<round>" in the titles); SIGKILL at random
// moments of that burst must leave each archive whole, either the round last
// reported stored or the one being written, and every start must read them all.

#include "model/Note.h"
#include "model/Page.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/NotebookFiles.h"

#include <QThread>
#include <csignal>
#include <cstdlib>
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

// The titles listed by the last "Screen: library (N notebooks: ...)" line.
std::vector<std::string> listedTitles(const std::vector<std::string>& lines, int* count) {
    static const std::regex library(R"(Screen: library \(([0-9]+) notebooks: (.*)\)$)");
    static const std::regex quoted("\"([^\"]*)\"");
    std::vector<std::string> titles;
    *count = -1;
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_search(line, match, library)) {
            *count = std::stoi(match[1]);
            titles.clear();
            const std::string list = match[2];
            for (std::sregex_iterator it(list.begin(), list.end(), quoted), end; it != end; ++it) {
                titles.push_back((*it)[1]);
            }
        }
    }
    return titles;
}

// The last stored round of each notebook the log reports.
std::map<std::string, int> lastStored(const std::vector<std::string>& lines) {
    static const std::regex stored("Stored notebook \"(.*)\"$");
    std::vector<std::string> titles;
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_search(line, match, stored)) {
            titles.push_back(match[1]);
        }
    }
    return roundsOf(titles);
}

using KillJourney = JourneyTest;

TEST_F(KillJourney, EveryStartAfterAKillWhileSavingReadsEveryNotebookWhole) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(createNotebook("Trip", false));
    ASSERT_NO_FATAL_FAILURE(drawStroke({150, 150}, {450, 250}));
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const char* seedText = std::getenv("SCRIBORA_KILL_SEED");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("SCRIBORA_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<std::string, int> reported{{"Trip", 0}, {"Ideas", 0}};
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE("start " + std::to_string(kill + 1));
        ASSERT_NO_FATAL_FAILURE(launch({"--save-loop"}));
        int count = 0;
        const auto onDisk = roundsOf(listedTitles(app().lines(), &count));
        ASSERT_EQ(count, 2) << "a notebook was not read";
        ASSERT_EQ(onDisk.size(), 2u);
        for (const auto& [name, round] : reported) {
            ASSERT_TRUE(onDisk.count(name)) << name;
            // The round last reported, or the next one caught between its write and its report.
            EXPECT_GE(onDisk.at(name), round) << name << ": an older version came back";
            EXPECT_LE(onDisk.at(name), round + 1) << name << ": a version that was never written";
        }
        if (kill == kKills) {
            break;
        }
        // Some saves in, then a moment of the next one.
        const int saves = std::uniform_int_distribution<int>(1, 60)(random);
        for (int i = 0; i < saves; ++i) {
            ASSERT_TRUE(waitFor("Stored notebook"));
        }
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        ASSERT_NO_FATAL_FAILURE(this->kill());
        reported = onDisk;
        for (const auto& [name, round] : lastStored(lastRunLines())) {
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

} // namespace
} // namespace e2e
