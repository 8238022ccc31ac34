/*
 * Tests a search that picks notes whose lower-cased title contains the lower-cased text, keeping
 * untitled notes, and hands the matches to a callback. The fixture gathers each answer the
 * callback gets in `answers`. A search with text answers only once the environment's loop runs, so
 * the tests call `runUntilIdle` before reading the answers. The tests check that matches keep the
 * library's order, that lower-casing covers Cyrillic, that only the newest search answers, that
 * empty text answers at once, and that stopping or destroying the search drops a pending result.
 */
#include "shell/TitleSearch.h"

#include "model/Note.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using scribora::Note;
using scribora::TitleSearch;
using testing_support::TestEnvironment;

namespace {

// A null title gives an untitled note, which every search with text is expected to keep.
std::shared_ptr<Note> note(std::optional<std::string> title) {
    auto n = std::make_shared<Note>();
    n->setNoteTitle(std::move(title));
    return n;
}

class TitleSearchTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::vector<TitleSearch::Notes> answers;
    // Declared after `answers`, so it is destroyed first and its callback never outlives the
    // vector it appends to.
    TitleSearch search{[this](const TitleSearch::Notes& notes) { answers.push_back(notes); }};
};

} // namespace

TEST_F(TitleSearchTest, MatchesLowerCasedSubstringsInOrderAndUntitledAlways) {
    auto abc = note("Abc"), xaby = note("xaBy"), b = note("b"), untitled = note(std::nullopt);
    auto cyrillic = note("ИДЕИ на Лето");
    // Lower-cased, "Abc" is "abc" and "xaBy" is "xaby", and both contain "ab". "b" does not, the
    // Cyrillic title does not, and the untitled note is kept, all in the order given.
    search.search("ab", {abc, xaby, b, untitled, cyrillic});
    EXPECT_TRUE(answers.empty()) << "a search with text answers from its thread, later";
    env.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (TitleSearch::Notes{abc, xaby, untitled}));

    // "ИДЕИ на Лето" lower-cases to "идеи на лето" only if Cyrillic capitals are lowered, which
    // ASCII-only lowering would not do.
    search.search("идеи", {abc, cyrillic});
    env.runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (TitleSearch::Notes{cyrillic})) << "lower case is Unicode's, not ASCII's";
    EXPECT_FALSE(search.isRunning());
}

TEST_F(TitleSearchTest, OnlyTheNewestSearchAnswers) {
    auto a = note("a"), ab = note("ab");
    // Both threads may finish before the main loop runs: the first result is
    // then already queued and must still be dropped.
    search.search("a", {a, ab});
    // Issued before the loop runs, this search supersedes the "a" search, so only {ab} is
    // delivered.
    search.search("ab", {a, ab});
    env.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (TitleSearch::Notes{ab}));

    // Emptying the text answers all at once, and a search still on its way is dropped.
    answers.clear();
    search.search("a", {a, ab});
    // Empty text answers synchronously with every note, before the loop runs.
    search.search("", {a, ab});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (TitleSearch::Notes{a, ab}));
    env.runUntilIdle();
    // The "a" search started just before is still dropped after the loop drains.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(TitleSearchTest, AnEmptyLibraryOrAStoppedSearchAnswersNothing) {
    search.search("x", {});
    search.search("a", {note("a")});
    // After stop, neither search delivers anything and the search reports it is no longer running.
    search.stop();
    env.runUntilIdle();
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(search.isRunning());
}

TEST_F(TitleSearchTest, AResultArrivingAfterTheSearchIsGoneIsDropped) {
    std::vector<TitleSearch::Notes> lateAnswers;
    {
        // The search is destroyed before the loop runs, so its queued result must never reach this
        // callback.
        TitleSearch gone([&](const TitleSearch::Notes& notes) { lateAnswers.push_back(notes); });
        gone.search("a", {note("a")});
    }
    env.runUntilIdle();
    EXPECT_TRUE(lateAnswers.empty());
}
