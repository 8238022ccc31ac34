/*
 * These tests cover whole-file writes that go to a temporary beside the target and are then
 * renamed over it. A durable write flushes the file under its temporary name, then the folder once
 * the rename is done, while a Discardable write flushes neither. AtomicFileWriter also copies byte
 * ranges from an open descriptor at given offsets. Every failure leaves the former file and no
 * temporary. The helpers read a file back whole and list a folder's names sorted, so a leftover
 * temporary shows up in comparisons.
 */
#include "platform/foundation/AtomicFile.h"
#include "tests/support/SyncRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names are sorted so the comparison does not depend on the order of directory entries.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;
    std::string path = folder.path() + "/notebook";
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNothingElseBeside) {
    ASSERT_TRUE(platform::writeFileAtomically(path, bytesOf("first")));
    ASSERT_TRUE(platform::writeFileAtomically(path, bytesOf("second, longer")));
    EXPECT_EQ(contents(path), "second, longer");
    // Only the target is left: the second write's temporary was renamed away.
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"notebook"});
    EXPECT_EQ(platform::readWholeFile(path), bytesOf("second, longer"));
}

TEST_F(AtomicFileTest, FlushesALastingFileAndThenItsFolderAfterTheRenameAndADiscardableOneNever) {
    testing_support::SyncRecorder recorder;
    ASSERT_TRUE(platform::writeFileAtomically(path, bytesOf("kept through a power cut")));
    const auto calls = recorder.paths();
    ASSERT_EQ(calls.size(), 2u);
    // The file is flushed under its temporary name, before the rename.
    EXPECT_EQ(calls[0].rfind(fs::canonical(folder.path()).string() + "/notebook.tmp-", 0), 0u) << calls[0];
    // The folder is flushed after the rename, so its new entry for the file is on disk too.
    EXPECT_EQ(calls[1], fs::canonical(folder.path()).string());

    // Thrown away after use: whole under its name all the same, never flushed.
    recorder.clear();
    ASSERT_TRUE(platform::writeFileAtomically(path, bytesOf("a sharing run's"), nullptr,
                                              platform::FileAccess::Default,
                                              platform::Durability::Discardable));
    platform::AtomicFileWriter writer(folder.path() + "/run.pdf", platform::FileAccess::Default,
                                      platform::Durability::Discardable);
    ASSERT_TRUE(writer.write(bytesOf("%PDF")));
    // On a Discardable writer, sendToDisk records no flush, as the empty list below shows.
    writer.sendToDisk(0, 4);
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(recorder.paths(), std::vector<std::string>{});
    EXPECT_EQ(contents(path), "a sharing run's");
    EXPECT_EQ(contents(folder.path() + "/run.pdf"), "%PDF");
    // Both targets exist and no temporaries are left.
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"notebook", "run.pdf"}));
}

TEST_F(AtomicFileTest, CopiesAnotherFilesBytesAfterItsOwnAndFailsOnAShortOne) {
    // More than the piece a copy through memory reads at once.
    std::string source(600 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = char(i * 131 % 251);
    }
    const std::string sourcePath = folder.path() + "/source";
    std::ofstream(sourcePath, std::ios::binary) << source;
    const int from = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    ::lseek(from, 1000, SEEK_SET); // read from the offset given whatever the position

    {
        platform::AtomicFileWriter writer(path);
        ASSERT_TRUE(writer.write(bytesOf("head")));
        ASSERT_TRUE(writer.writeFrom(from, 0, source.size()));
        ASSERT_TRUE(writer.writeFrom(from, 7, 20));
        // A flush in the middle of the writes does not disturb the bytes written after it.
        writer.sendToDisk(0, 4);
        ASSERT_TRUE(writer.write(bytesOf("tail")));
        ASSERT_TRUE(writer.commit());
    }
    EXPECT_EQ(contents(path), "head" + source + source.substr(7, 20) + "tail");

    platform::AtomicFileWriter shortOne(folder.path() + "/other");
    // Offset 1 with the full length asks for one byte past the end. The copy fails, the writer
    // becomes invalid and commit refuses.
    EXPECT_FALSE(shortOne.writeFrom(from, 1, source.size()));
    EXPECT_FALSE(shortOne.isValid());
    EXPECT_FALSE(shortOne.commit());
    ::close(from);
    // Neither "other" nor any temporary was left after the failed writer.
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"notebook", "source"}));
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheFormerFileAndNoTemporary) {
    ASSERT_TRUE(platform::writeFileAtomically(path, bytesOf("former")));

    // A file-size limit makes the write itself fail (as a full disk would),
    // for root as well.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool written = platform::writeFileAtomically(path, std::vector<std::uint8_t>(8192, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(contents(path), "former");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"notebook"});

    // A folder where the file goes: the rename fails, the temporary goes.
    const std::string blocked = folder.path() + "/blocked";
    // A directory with something inside it cannot be replaced by a rename, so the write fails at
    // the replace step.
    fs::create_directories(blocked + "/inside");
    error.clear();
    EXPECT_FALSE(platform::writeFileAtomically(blocked, bytesOf("x"), &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"blocked", "notebook"}));

    // A missing folder: nothing is made.
    EXPECT_FALSE(platform::writeFileAtomically(folder.path() + "/missing/file", bytesOf("x"), &error));
    EXPECT_FALSE(platform::readWholeFile(folder.path() + "/missing/file"));
}

} // namespace
