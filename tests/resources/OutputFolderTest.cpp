// Writing into the bundle: files and archives are rewritten only when their
// content changed, and an archive's bytes depend on its content alone.
#include "resources/generator/OutputFolder.h"
#include "platform/archive/ZipArchive.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <zip.h>

using scribora::generator::OutputFolder;
using scribora::generator::ZipItem;

namespace {

// Reads a whole file as bytes. A file that cannot be opened reads as empty, so a missing output
// fails the later comparison instead of throwing.
QByteArray readAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder entry comes first: it has a trailing slash and no data, and the archive test expects
// it back as entry 0 and as a folder.
const std::vector<ZipItem> pack = {
    {"01_Basic/", {}},
    {"01_Basic/01_Plain.png", QByteArray("plain paper")},
    {"01_Basic/02_Lined.png", QByteArray("lined paper")},
};

} // namespace

TEST(OutputFolderTest, RewritesFilesOnlyWhenTheirBytesChange) {
    testing_support::TemporaryFolder folder;
    OutputFolder out(folder.path());
    ASSERT_TRUE(out.writeIfChanged("a/b.png", "first"));
    std::string path = folder.path() + "/a/b.png";
    auto stamp = std::filesystem::last_write_time(path);
    // Moving the time back an hour lets the test see an untouched file. If the next write rewrote
    // it, the time would jump to now and no longer equal stamp, even where the file system keeps
    // coarse times.
    std::filesystem::last_write_time(path, stamp - std::chrono::hours(1));
    stamp = std::filesystem::last_write_time(path);

    ASSERT_TRUE(out.writeIfChanged("a/b.png", "first"));
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp) << "unchanged content keeps the file as it was";
    ASSERT_TRUE(out.writeIfChanged("a/b.png", "second"));
    EXPECT_EQ(readAll(path), "second");
    // The first and third calls changed bytes and count as written. The second matched and counts
    // as unchanged.
    EXPECT_EQ(out.writtenCount(), 2);
    EXPECT_EQ(out.unchangedCount(), 1);
}

TEST(OutputFolderTest, ArchivesHoldTheEntriesInOrderAndAreRewrittenOnlyOnChange) {
    testing_support::TemporaryFolder folder, digests;
    std::string digestFile = digests.path() + "/digests.txt";
    std::string path = folder.path() + "/01_Basic.zip";
    {
        // The braces end this OutputFolder before the archive is opened. Later runs then read the
        // same digest file it was given.
        OutputFolder out(folder.path(), digestFile);
        ASSERT_TRUE(out.writeZipIfChanged("01_Basic.zip", pack));
    }
    auto archive = platform::ZipArchive::openFile(path);
    ASSERT_TRUE(archive);
    auto inflated = archive->inflate();
    ASSERT_TRUE(inflated.ok);
    ASSERT_EQ(inflated.entries.size(), 3u);
    EXPECT_TRUE(inflated.entries[0].isFolder());
    EXPECT_EQ(inflated.entries[0].path, "01_Basic/");
    EXPECT_EQ(inflated.entries[2].path, "01_Basic/02_Lined.png");
    EXPECT_EQ(std::string(inflated.entries[2].fileData->begin(), inflated.entries[2].fileData->end()),
              "lined paper");

    // A later run, with or without the digests, leaves the archive alone.
    for (const std::string& digest : {digestFile, std::string()}) {
        // Each pass pushes the time back first, so a rewrite would show. The unchanged archive
        // must be recognised once with the first run's digest file and once with no digest path.
        std::filesystem::last_write_time(path,
                                         std::filesystem::last_write_time(path) - std::chrono::hours(1));
        auto stamp = std::filesystem::last_write_time(path);
        OutputFolder again(folder.path(), digest);
        ASSERT_TRUE(again.writeZipIfChanged("01_Basic.zip", pack));
        EXPECT_EQ(again.unchangedCount(), 1);
        EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    }

    auto changed = pack;
    // Only the last entry's data changes, and that alone must make the archive count as written.
    changed[2].data = "college ruled";
    OutputFolder third(folder.path(), digestFile);
    ASSERT_TRUE(third.writeZipIfChanged("01_Basic.zip", changed));
    EXPECT_EQ(third.writtenCount(), 1);
    // Reading entry 2 again confirms the new bytes reached the file, not just that the counter
    // moved.
    auto reread = platform::ZipArchive::openFile(path)->inflate();
    EXPECT_EQ(std::string(reread.entries[2].fileData->begin(), reread.entries[2].fileData->end()),
              "college ruled");
}

TEST(OutputFolderTest, ArchiveEntriesCarryAFixedTimeSoBuildsRepeatByteForByte) {
    testing_support::TemporaryFolder folder;
    OutputFolder out(folder.path());
    ASSERT_TRUE(out.writeZipIfChanged("pack.zip", pack));
    int error = 0;
    zip_t* archive = zip_open((folder.path() + "/pack.zip").c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    std::tm fixed{};
    fixed.tm_year = 2026 - 1900;
    fixed.tm_mon = 0;
    fixed.tm_mday = 1;
    fixed.tm_isdst = -1;
    // The fixed day is turned to a time with mktime in local time, as the existing note says.
    // Setting tm_isdst to -1 lets mktime decide daylight saving itself.
    std::time_t expected = std::mktime(&fixed); // DOS times are local
    // All three entries, including the folder, must carry the same fixed time, so the archive
    // bytes do not depend on when it was built.
    for (zip_uint64_t i = 0; i < 3; ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
        EXPECT_EQ(stat.mtime, expected) << stat.name;
    }
    // Closes the read-only archive without writing anything back.
    zip_discard(archive);
}
