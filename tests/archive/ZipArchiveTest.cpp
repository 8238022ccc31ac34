/*
 * Tests the zip layer against hostile and broken input. Entry names are normalised or refused, and
 * extraction must stay inside its target folder even where symbolic links point out of it. Files
 * are replaced without leftovers, and damaged, oversized or size-lying archives must end as error
 * results rather than exceptions, crashes or partial files. Most archives come from the shared
 * helpers; the size cases are built byte by byte here, or patched by claimSize so both headers
 * agree on a false size. Most tests check inflate() in memory and extractTo() on disk alike, so
 * the two paths must reach the same verdict.
 */
#include "platform/archive/ZipArchive.h"
#include "platform/archive/ZipEntryName.h"
#include "platform/archive/ZipWriter.h"
#include "tests/archive/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using platform::ZipArchive;
using platform::ZipWriter;
using testing_support::TemporaryFolder;
using namespace zip_test;

TEST(ZipEntryNameTest, NormalisesSafeNamesAndRefusesEscapes) {
    // Each pair is an input name and the normalised name expected, or nullptr where the name must
    // be refused: empty, absolute, a bare "." or any ".." component.
    const std::pair<const char*, const char*> cases[] = {
        {"01_Basic/01_Lined.png", "01_Basic/01_Lined.png"},
        {"01_Basic/", "01_Basic/"},
        {"./a//b/./c", "a/b/c"},
        {"a/b/", "a/b/"},
        {"..a/b..", "..a/b.."}, // dots inside a component are ordinary characters
        {"", nullptr},
        {".", nullptr},
        {"./", nullptr},
        {"/abs", nullptr},
        {"//abs", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/../b", nullptr}, // harmless, but a ".." component is refused outright
        {"a/..", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        auto safe = platform::safeZipEntryName(name);
        // A null expectation means refusal, so only the non-null cases are compared by value.
        if (expected) {
            ASSERT_TRUE(safe.has_value()) << name;
            EXPECT_EQ(*safe, expected) << name;
        } else {
            EXPECT_FALSE(safe.has_value()) << name;
        }
    }
}

TEST(ZipArchiveTest, CraftedArchiveWritesNothingOutsideTheTargetFolder) {
    TemporaryFolder tmp;
    const std::string zipPath = tmp.path() + "/evil.zip";
    const std::string target = tmp.path() + "/paper/InApp";
    const std::string outside = tmp.path() + "/outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    // Links inside the target that point out of it must not be followed,
    // neither a folder link nor a link where an entry's file goes.
    fs::create_directory_symlink(outside, target + "/link");
    writeFile(outside + "/victim", bytesOf("victim"));
    fs::create_directories(target + "/08_Ruled Paper");
    fs::create_symlink(outside + "/victim", target + "/08_Ruled Paper/01_Lined.png");
    // The first four names fail by name alone; "link/y" has a safe name and can only fail when
    // writing meets the link.
    craftArchive(zipPath, {
                              {"../x", "escaped"},
                              {"/abs", "escaped"},
                              {"a/../../x", "escaped"},
                              {"../d/", ""},
                              {"link/y", "through the link"},
                              {"08_Ruled Paper/", ""},
                              {"08_Ruled Paper/01_Lined.png", "paper"},
                              {"08_Ruled Paper/sub/deep.png", "deep"},
                          });

    auto archive = ZipArchive::openFile(zipPath);
    ASSERT_TRUE(archive);
    auto result = archive->extractTo(target);
    EXPECT_FALSE(result.ok); // the link entry could not be written
    // Refused names are reported as written in the archive and in archive order; "link/y" is not
    // among them because its failure is a write error, not a refused name.
    EXPECT_EQ(result.refused, (std::vector<std::string>{"../x", "/abs", "a/../../x", "../d/"}));
    // The outside folder must still hold just the victim, untouched, so neither link was written
    // through.
    EXPECT_EQ(listTree(outside), (std::vector<std::string>{"victim"}));
    EXPECT_EQ(readFile(outside + "/victim"), bytesOf("victim"));
    // The linked file is replaced by a real file holding "paper" rather than written through to
    // the victim.
    EXPECT_FALSE(fs::is_symlink(target + "/08_Ruled Paper/01_Lined.png"));
    // No "d" folder appears beside "paper" for "../d/", and the folder link stays in place without
    // gaining a "y".
    EXPECT_EQ(listTree(tmp.path()), (std::vector<std::string>{
                                        "evil.zip",
                                        "outside",
                                        "outside/victim",
                                        "paper",
                                        "paper/InApp",
                                        "paper/InApp/08_Ruled Paper",
                                        "paper/InApp/08_Ruled Paper/01_Lined.png",
                                        "paper/InApp/08_Ruled Paper/sub",
                                        "paper/InApp/08_Ruled Paper/sub/deep.png",
                                        "paper/InApp/link",
                                    }));
    EXPECT_EQ(readFile(target + "/08_Ruled Paper/01_Lined.png"), bytesOf("paper"));
    // The absolute entry must not reach the real root either.
    EXPECT_FALSE(fs::exists("/abs"));

    // Inflating in memory hands over only the safe names.
    auto inflated = archive->inflate();
    // In memory there is no link to trip over, so refused names alone do not make the result fail.
    EXPECT_TRUE(inflated.ok);
    EXPECT_EQ(inflated.refused.size(), 4u);
    std::vector<std::string> paths;
    for (const auto& entry : inflated.entries) {
        paths.push_back(entry.path);
    }
    // Only the safe names are handed over, in archive order; "link/y" is among them because only
    // writing it to disk failed.
    EXPECT_EQ(paths, (std::vector<std::string>{"link/y", "08_Ruled Paper/", "08_Ruled Paper/01_Lined.png",
                                               "08_Ruled Paper/sub/deep.png"}));
}

TEST(ZipArchiveTest, ExtractReplacesFilesAtomicallyAndHonoursTheFilter) {
    TemporaryFolder tmp;
    const std::string zipPath = tmp.path() + "/pack.zip";
    craftArchive(zipPath, {{"01_Basic/01_Plain.png", "new"},
                           {"01_Basic/.DS_Store", "junk"},
                           {"__MACOSX/01_Basic/._01_Plain.png", "junk"}});
    const std::string target = tmp.path() + "/InApp";
    // An old file is put in place first so that extraction has something to replace.
    writeFile(target + "/01_Basic/01_Plain.png", bytesOf("old"));

    auto archive = ZipArchive::openFile(zipPath);
    ASSERT_TRUE(archive);
    // The filter sees each entry's name and keeps it by returning true; the two macOS junk entries
    // return false and land in skipped.
    auto result = archive->extractTo(target, [](const std::string& name) {
        return name.find(".DS_Store") == std::string::npos && name.find("__MACOSX") == std::string::npos;
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.skipped.size(), 2u);
    // Written paths are absolute, under the canonical form of the target folder.
    EXPECT_EQ(result.written,
              (std::vector<std::string>{fs::weakly_canonical(target).string() + "/01_Basic/01_Plain.png"}));
    EXPECT_EQ(readFile(target + "/01_Basic/01_Plain.png"), bytesOf("new"));
    // The tree holds only the new file, so the replacement left no temporary file behind.
    EXPECT_EQ(listTree(target), (std::vector<std::string>{"01_Basic", "01_Basic/01_Plain.png"}));
}

TEST(ZipArchiveTest, OpensFromMemory) {
    TemporaryFolder tmp;
    const std::string zipPath = tmp.path() + "/m.zip";
    auto writer = ZipWriter::create(zipPath);
    ASSERT_TRUE(writer);
    // The directory goes in first, so the file is the second entry when inflated.
    writer->addDirectory("Pages/");
    writer->addFile("Pages/Page 0.jpg", bytesOf("jpeg"));
    ASSERT_TRUE(writer->close());

    auto archive = ZipArchive::openData(readFile(zipPath));
    ASSERT_TRUE(archive);
    auto result = archive->inflate();
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.entries.size(), 2u);
    // Entries come back in archive order, so the file's bytes are at index 1.
    EXPECT_EQ(*result.entries[1].fileData, bytesOf("jpeg"));
}

TEST(ZipArchiveTest, DamagedArchivesAreErrorsNotCrashes) {
    TemporaryFolder tmp;
    const std::string good = tmp.path() + "/good.zip";
    // A fixed seed makes the text and every damage round the same on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    // Random letters keep the deflated text at well over two kilobytes, so byte 1000 falls inside
    // it; a run of one letter would shrink to a handful of bytes.
    std::string text(4000, 'a');
    for (auto& c : text) {
        c = static_cast<char>('a' + random() % 26);
    }
    craftArchive(good, {{"dir/", ""}, {"dir/file.txt", text}});
    const Bytes bytes = readFile(good);

    std::string error;
    // A missing file fails to open and must fill the error text it is given.
    EXPECT_FALSE(ZipArchive::openFile(tmp.path() + "/missing.zip", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ZipArchive::openData({}));
    // A local header signature with no directory behind it must not pass as an archive.
    EXPECT_FALSE(ZipArchive::openData(bytesOf("PK\x03\x04 this is not a zip archive at all")));
    // Half an archive lacks the end-of-central-directory record, which zip keeps at the very end.
    EXPECT_FALSE(ZipArchive::openData(Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2)));

    // A flipped byte in the deflated data (past both local headers) opens but
    // fails the checksum.
    Bytes flipped = bytes;
    // XOR with a non-zero value always changes the byte.
    flipped[1000] ^= 0x5a;
    auto archive = ZipArchive::openData(flipped);
    ASSERT_TRUE(archive);
    auto inflated = archive->inflate();
    EXPECT_FALSE(inflated.ok);
    EXPECT_FALSE(inflated.error.empty());
    auto extracted = archive->extractTo(tmp.path() + "/out");
    EXPECT_FALSE(extracted.ok);
    EXPECT_FALSE(fs::exists(tmp.path() + "/out/dir/file.txt"));
    // The folder entry comes before the file and is made, but the failed file leaves nothing
    // behind.
    EXPECT_EQ(listTree(tmp.path() + "/out"), (std::vector<std::string>{"dir"}));

    // Random damage anywhere: whatever happens, nothing throws or crashes.
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = bytes;
        for (int k = 0; k < 3; ++k) {
            // Three bytes at random places take random values, which may now and then equal the
            // old value.
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        // Only opening and inflating without a throw or crash is checked; the results are ignored.
        if (auto opened = ZipArchive::openData(damaged)) {
            opened->inflate();
        }
    }
}

namespace {

// Appends the lowest byte first, the order zip headers use; for example 0x0001 with size 2 appends
// 0x01 then 0x00.
void putLittleEndian(Bytes& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// One deflated entry holding nothing, whose local and central headers agree
// (through a Zip64 field) on the given uncompressed size.
Bytes archiveClaimingSize(const std::string& name, std::uint64_t claimedSize) {
    // These two bytes are the whole compressed data, so the compressed size is 2.
    const Bytes deflatedNothing{0x03, 0x00};
    Bytes zip64;
    // A Zip64 extra field: its id, a length of 16, then the uncompressed size and the compressed
    // size as eight bytes each, 20 bytes in all.
    putLittleEndian(zip64, 0x0001, 2);
    putLittleEndian(zip64, 16, 2);
    putLittleEndian(zip64, claimedSize, 8);
    putLittleEndian(zip64, deflatedNothing.size(), 8);
    // Both headers share one layout up to the name lengths; the central one adds the made-by
    // version up front and five trailing fields, ending with the local header's offset.
    auto header = [&](Bytes& out, bool central) {
        putLittleEndian(out, central ? 0x02014b50 : 0x04034b50, 4);
        if (central) {
            putLittleEndian(out, 45, 2); // made by
        }
        putLittleEndian(out, 45, 2);         // needed
        putLittleEndian(out, 0, 2);          // flags
        putLittleEndian(out, 8, 2);          // deflate
        putLittleEndian(out, 0, 2);          // time
        putLittleEndian(out, 0x21, 2);       // date
        putLittleEndian(out, 0, 4);          // CRC of nothing
        // All ones in both 32-bit size fields send a reader to the Zip64 field for the real sizes.
        putLittleEndian(out, 0xffffffff, 4); // sizes in the Zip64 field
        putLittleEndian(out, 0xffffffff, 4);
        putLittleEndian(out, name.size(), 2);
        putLittleEndian(out, zip64.size(), 2);
        if (central) {
            putLittleEndian(out, 0, 2); // comment
            putLittleEndian(out, 0, 2); // disk
            putLittleEndian(out, 0, 2); // internal attributes
            putLittleEndian(out, 0, 4); // external attributes
            putLittleEndian(out, 0, 4); // local header offset
        }
        out.insert(out.end(), name.begin(), name.end());
        // The same Zip64 field goes into both headers, so they agree on the claimed size.
        out.insert(out.end(), zip64.begin(), zip64.end());
    };
    Bytes out;
    header(out, false);
    out.insert(out.end(), deflatedNothing.begin(), deflatedNothing.end());
    // The local header is 30 fixed bytes plus the 21-byte name and 20-byte field, 71 bytes; with 2
    // bytes of data the directory starts at 73.
    const std::size_t directoryOffset = out.size();
    // The central header is 46 fixed bytes plus name and field, 87 bytes.
    header(out, true);
    const std::size_t directorySize = out.size() - directoryOffset;
    // The end record's two disk numbers are written as one zero of four bytes; one entry on this
    // disk and one in total follow.
    putLittleEndian(out, 0x06054b50, 4);
    putLittleEndian(out, 0, 4); // disks
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, directorySize, 4);
    // The directory's size and offset come from the counts above, so a reader finds it at 73 with
    // a size of 87.
    putLittleEndian(out, directoryOffset, 4);
    putLittleEndian(out, 0, 2); // comment
    return out;
}

} // namespace

// The sizes in an archive's directory are outside input: an absurd one is an
// error of that entry, not an allocation that brings the process down.
TEST(ZipArchiveTest, AnEntryClaimingAnAbsurdSizeIsAnErrorNotACrash) {
    TemporaryFolder tmp;
    // One tebibyte, 2^62, and the largest signed 64-bit value, each far past anything that could
    // be allocated.
    for (std::uint64_t claimed : {std::uint64_t{1} << 40, std::uint64_t{1} << 62, ~std::uint64_t{0} >> 1}) {
        SCOPED_TRACE(claimed);
        auto archive = ZipArchive::openData(archiveClaimingSize("01_Basic/01_Plain.png", claimed));
        ASSERT_TRUE(archive);
        // The result is declared outside the assertion so that only the call is wrapped and the
        // value can be checked afterwards.
        platform::ZipInflateResult inflated;
        ASSERT_NO_THROW(inflated = archive->inflate());
        EXPECT_FALSE(inflated.ok);
        EXPECT_FALSE(inflated.error.empty());
        EXPECT_TRUE(inflated.entries.empty());

        platform::ZipExtractResult extracted;
        ASSERT_NO_THROW(extracted = archive->extractTo(tmp.path() + "/out"));
        EXPECT_FALSE(extracted.ok);
        EXPECT_FALSE(fs::exists(tmp.path() + "/out/01_Basic/01_Plain.png"));
    }
}

namespace {

// 1u << 20 is 1048576 bytes.
constexpr std::uint64_t kMegabyte = 1u << 20;

platform::ZipLimits limitsOf(std::uint64_t entryBytes, std::uint64_t totalBytes, std::uint64_t entries) {
    platform::ZipLimits limits;
    limits.maxEntryBytes = entryBytes;
    limits.maxTotalBytes = totalBytes;
    limits.maxEntries = entries;
    return limits;
}

// Sets the uncompressed size of the archive's only entry, in its local and
// central headers alike, so that the directory lies consistently.
void claimSize(Bytes& zip, std::uint32_t size) {
    auto put = [&zip, size](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            zip[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
        }
    };
    const std::uint8_t central[] = {'P', 'K', 1, 2};
    const auto found = std::search(zip.begin(), zip.end(), std::begin(central), std::end(central));
    ASSERT_NE(found, zip.end());
    // The local header sits at the start of an archive with one entry, and its uncompressed size
    // is 22 bytes in: after signature, version, flags, method, time, date, CRC and compressed
    // size.
    put(22);
    // In the central header the made-by version adds two bytes, putting the uncompressed size 24
    // bytes past the signature.
    put(static_cast<std::size_t>(found - zip.begin()) + 24);
}

} // namespace

// A few kilobytes that inflate to megabytes are refused, in memory and on
// disk, with a message that names the limit, and nothing is written.
TEST(ZipArchiveTest, ArchivesOverTheLimitsAreRefusedBeforeTheyFillMemoryOrDisk) {
    // Zeros deflate to a tiny fraction of their size, which keeps each crafted archive small while
    // it inflates to megabytes.
    const std::string twoMegabytes(2 * kMegabyte, '\0');
    const std::string sixHundredKilobytes(600 * 1024, '\0');
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        platform::ZipLimits limits;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"one entry too large",
         {{"a/small.png", "x"}, {"a/bomb.png", twoMegabytes}},
         limitsOf(kMegabyte, 100 * kMegabyte, 100),
         "a/bomb.png unpacks to more than the 1 MB allowed for one entry"},
        {"all together too large",
         {{"a/1.png", sixHundredKilobytes},
          {"a/2.png", sixHundredKilobytes},
          {"a/3.png", sixHundredKilobytes}},
         limitsOf(kMegabyte, kMegabyte, 100),
         "the archive unpacks to more than the 1 MB allowed"},
        {"too many entries",
         {{"a/", ""}, {"a/1", "1"}, {"a/2", "2"}, {"a/3", "3"}, {"a/4", "4"}},
         limitsOf(kMegabyte, kMegabyte, 4),
         "5 entries, more than the 4 allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder tmp;
        const std::string zipPath = tmp.path() + "/bomb.zip";
        craftArchive(zipPath, c.entries);
        // The archive must stay under 64 KB, so refusal rests on what it inflates to and not on
        // its size on disk.
        ASSERT_LT(fs::file_size(zipPath), 64 * 1024u);
        auto archive = ZipArchive::openFile(zipPath);
        ASSERT_TRUE(archive);
        archive->setLimits(c.limits);

        const auto inflated = archive->inflate();
        EXPECT_FALSE(inflated.ok);
        EXPECT_TRUE(inflated.overLimit);
        EXPECT_EQ(inflated.error, c.message);
        EXPECT_TRUE(inflated.entries.empty());

        const auto extracted = archive->extractTo(tmp.path() + "/out");
        EXPECT_FALSE(extracted.ok);
        EXPECT_TRUE(extracted.overLimit);
        EXPECT_EQ(extracted.error, c.message);
        // Not even a folder is made, so the limits are met before anything is written.
        EXPECT_TRUE(listTree(tmp.path() + "/out").empty());
    }
}

// The directory's sizes are outside input: an entry that says it is small
// is stopped by what it really inflates to.
TEST(ZipArchiveTest, AnEntryLyingAboutItsSizeIsStoppedAtTheLimit) {
    TemporaryFolder tmp;
    const std::string zipPath = tmp.path() + "/liar.zip";
    // Three megabytes of real data stand behind a directory that claims 1000 bytes, well under the
    // one-megabyte entry limit, so only counting what actually inflates can stop it.
    craftArchive(zipPath, {{"bomb.png", std::string(3 * kMegabyte, '\0')}});
    Bytes zip = readFile(zipPath);
    claimSize(zip, 1000);
    auto archive = ZipArchive::openData(zip);
    ASSERT_TRUE(archive);
    archive->setLimits(limitsOf(kMegabyte, 100 * kMegabyte, 100));

    const auto inflated = archive->inflate();
    EXPECT_FALSE(inflated.ok);
    EXPECT_TRUE(inflated.entries.empty());
    const auto extracted = archive->extractTo(tmp.path() + "/out");
    EXPECT_FALSE(extracted.ok);
    EXPECT_TRUE(listTree(tmp.path() + "/out").empty());
    // Checked last so a failure prints the error text that was given instead.
    EXPECT_TRUE(inflated.overLimit) << inflated.error;
    EXPECT_TRUE(extracted.overLimit) << extracted.error;
}

// An entry that inflates to less than its directory says is damaged, even
// when its checksum matches the bytes it holds: a pack cut short is refused,
// not installed with a short paper.
TEST(ZipArchiveTest, AnEntryShorterThanItsDirectorySaysIsRefused) {
    TemporaryFolder tmp;
    const std::string zipPath = tmp.path() + "/short.zip";
    // The 4000 bytes keep their true CRC; only the directory's size is raised to 5000, so the
    // checksum alone would pass the entry.
    craftArchive(zipPath, {{"a/short.png", std::string(4000, 's')}});
    Bytes zip = readFile(zipPath);
    claimSize(zip, 5000);
    auto archive = ZipArchive::openData(zip);
    ASSERT_TRUE(archive);

    const auto inflated = archive->inflate();
    EXPECT_FALSE(inflated.ok);
    EXPECT_TRUE(inflated.entries.empty());
    EXPECT_EQ(inflated.error, "a/short.png: size does not match the archive's directory");
    const auto extracted = archive->extractTo(tmp.path() + "/out");
    EXPECT_FALSE(extracted.ok);
    // The entry's folder is made before its data proves short, but the short file itself is not
    // left there.
    EXPECT_EQ(listTree(tmp.path() + "/out"), std::vector<std::string>{"a"});
}
