/*
 * Tests of ZipWriter that build archives through create, the add methods and close, or through
 * deflateDirectory, and then read them back with ZipArchive, or with libzip directly when
 * compression methods are checked. Together they cover entry order, folder entries, byte-exact
 * contents, files prepared on another thread, name ordering from a folder on disk, unpacked
 * permissions, empty archives, and refused or failing input. The refused-input and vanished-file
 * cases also check that a failure leaves no new or temporary file behind.
 */
#include "platform/archive/ZipWriter.h"
#include "platform/archive/ZipArchive.h"
#include "tests/archive/ZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipEntryModes.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace fs = std::filesystem;
using platform::ZipArchive;
using platform::ZipWriter;
using testing_support::TemporaryFolder;
using namespace zip_test;

namespace {

// Compression method of every entry, read with libzip directly.
std::vector<int> compressionMethods(const std::string& path) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so a malformed archive
    // fails here; EXPECT rather than ASSERT is used because this helper returns a value.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    EXPECT_NE(archive, nullptr);
    std::vector<int> methods;
    // The archive check in the loop condition makes a failed open give an empty list.
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        methods.push_back(st.comp_method);
    }
    if (archive) {
        // The archive was opened read-only, so it is discarded rather than closed.
        zip_discard(archive);
    }
    return methods;
}

} // namespace

TEST(ZipWriterTest, RoundTripKeepsOrderFolderEntryAndBytes) {
    TemporaryFolder tmp;
    Bytes big(200000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        // The values 0 to 12 repeat every 13 bytes, which deflates very well.
        big[i] = static_cast<std::uint8_t>((i * 7) % 13);
    }
    writeFile(tmp.path() + "/disk.bin", big);
    const std::string path = tmp.path() + "/out.zip";

    auto writer = ZipWriter::create(path);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->addDirectory("Pages"));
    EXPECT_TRUE(writer->addFile("Pages/Page 0.jpg", bytesOf("first page")));
    EXPECT_TRUE(writer->addFileFromDisk("Pages/Page 1.jpg", tmp.path() + "/disk.bin"));
    EXPECT_TRUE(writer->addFile("Pages/empty", {}));
    ASSERT_TRUE(writer->close()) << writer->lastError();

    // The folder entry is stored, while all three files are deflated, the empty one included.
    EXPECT_EQ(compressionMethods(path),
              (std::vector<int>{ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE}));
    // With 200000 bytes of input, the whole archive must come in under 50000 bytes.
    EXPECT_LT(fs::file_size(path), big.size() / 4); // really deflated

    auto archive = ZipArchive::openFile(path);
    ASSERT_TRUE(archive);
    auto result = archive->inflate();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.entries.size(), 4u);
    // addDirectory("Pages") is read back with a trailing slash.
    EXPECT_EQ(result.entries[0].path, "Pages/");
    EXPECT_TRUE(result.entries[0].isFolder());
    EXPECT_EQ(result.entries[1].path, "Pages/Page 0.jpg");
    EXPECT_EQ(*result.entries[1].fileData, bytesOf("first page"));
    EXPECT_EQ(result.entries[2].path, "Pages/Page 1.jpg");
    EXPECT_EQ(*result.entries[2].fileData, big);
    ASSERT_TRUE(result.entries[3].fileData.has_value()); // an empty file is not a folder
    EXPECT_TRUE(result.entries[3].fileData->empty());
}

TEST(ZipWriterTest, FilesPreparedOnOtherThreadsGoInWhereTheyAreAdded) {
    TemporaryFolder tmp;
    Bytes big(300000);
    for (std::size_t i = 0; i < big.size(); ++i) {
        // The values cycle through 0 to 250 with a period of 251 bytes.
        big[i] = static_cast<std::uint8_t>((i * 31) % 251);
    }
    auto prepared = std::async(std::launch::async,
                               [&] { return ZipWriter::prepareFile(big, ZipWriter::Deflate::entropyOnly); });
    const std::string path = tmp.path() + "/out.zip";
    auto writer = ZipWriter::create(path);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->addDirectory("Pages"));
    EXPECT_TRUE(writer->addFile("Pages/Page 0.jpg", bytesOf("first page")));
    // get() waits for the prepared data; the entry lands after Page 0 because that is where it is
    // added, whenever the preparing thread finishes.
    EXPECT_TRUE(writer->addPreparedFile("Pages/Page 1.jpg", prepared.get()));
    // An unsafe name is refused even with valid prepared data, and a null prepared file is refused
    // too; neither adds an entry, so three remain.
    EXPECT_FALSE(writer->addPreparedFile("../Page 2.jpg", ZipWriter::prepareFile(bytesOf("x"))));
    EXPECT_FALSE(writer->addPreparedFile("Pages/Page 3.jpg", nullptr));
    ASSERT_TRUE(writer->close()) << writer->lastError();

    EXPECT_EQ(compressionMethods(path), (std::vector<int>{ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE}));
    auto archive = ZipArchive::openFile(path);
    ASSERT_TRUE(archive);
    auto result = archive->inflate();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_EQ(result.entries[1].path, "Pages/Page 0.jpg");
    EXPECT_EQ(result.entries[2].path, "Pages/Page 1.jpg");
    EXPECT_EQ(*result.entries[2].fileData, big);
}

// Entries are deflated side by side and files are read in chunks: many
// entries, one larger than a chunk, must still come back whole and in order.
TEST(ZipWriterTest, ManyEntriesAndALargeFileComeBackWholeInOrder) {
    TemporaryFolder tmp;
    // One MiB plus 4099 bytes.
    Bytes large(1024 * 1024 + 4099);
    std::uint32_t seed = 1;
    for (auto& byte : large) {
        // Unsigned arithmetic wraps modulo 2^32; (seed >> 16) % 7 keeps each byte between 0 and 6.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>((seed >> 16) % 7); // some redundancy, no simple pattern
    }
    writeFile(tmp.path() + "/large.bin", large);
    const std::string path = tmp.path() + "/out.zip";
    auto writer = ZipWriter::create(path);
    ASSERT_TRUE(writer);
    std::vector<std::pair<std::string, Bytes>> expected;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "Pages/Page " + std::to_string(i) + ".jpg";
        // Entry 5 comes from disk; every other entry i holds i * 1000 bytes of value i, so entry 0
        // is empty and entry 3 is 3000 bytes of 3.
        if (i == 5) {
            ASSERT_TRUE(writer->addFileFromDisk(name, tmp.path() + "/large.bin"));
            expected.emplace_back(name, large);
        } else {
            Bytes data(std::size_t(i) * 1000, static_cast<std::uint8_t>(i));
            ASSERT_TRUE(writer->addFile(name, data));
            expected.emplace_back(name, data);
        }
    }
    ASSERT_TRUE(writer->close()) << writer->lastError();

    auto archive = ZipArchive::openFile(path);
    ASSERT_TRUE(archive);
    auto result = archive->inflate();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.entries[i].path, expected[i].first);
        ASSERT_TRUE(result.entries[i].fileData.has_value());
        // Comparing with == inside EXPECT_TRUE reports only the entry name on a mismatch instead
        // of printing both byte vectors.
        EXPECT_TRUE(*result.entries[i].fileData == expected[i].second) << expected[i].first;
    }
}

TEST(ZipWriterTest, DeflateDirectoryPutsTheFolderEntryFirstThenFilesByName) {
    TemporaryFolder tmp;
    const std::string pages = tmp.path() + "/Pages";
    writeFile(pages + "/Page 1.jpg", bytesOf("one"));
    // Page 1 is written before Page 0, so the expected order comes from names, not from creation
    // order.
    writeFile(pages + "/Page 0.jpg", bytesOf("zero"));
    writeFile(pages + "/sub/inner.txt", bytesOf("inner"));

    struct Case {
        ZipWriter::ParentEntry parent;
        std::vector<std::string> names;
    };
    // With include, each name starts with the folder's own "Pages/" entry; with omit, names are
    // relative to it and there is no such entry. In both, "sub/" comes before its contents.
    const Case cases[] = {
        {ZipWriter::ParentEntry::include,
         {"Pages/", "Pages/Page 0.jpg", "Pages/Page 1.jpg", "Pages/sub/", "Pages/sub/inner.txt"}},
        {ZipWriter::ParentEntry::omit, {"Page 0.jpg", "Page 1.jpg", "sub/", "sub/inner.txt"}},
    };
    for (const auto& c : cases) {
        // Both cases write to the same path, so the second run replaces the first archive.
        const std::string path = tmp.path() + "/dir.zip";
        std::string error;
        ASSERT_TRUE(ZipWriter::deflateDirectory(pages, path, c.parent, &error)) << error;
        auto archive = ZipArchive::openFile(path);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->entryNames(), c.names);
        auto result = archive->inflate();
        ASSERT_TRUE(result.ok);
        for (const auto& entry : result.entries) {
            // An entry is a folder exactly when its name ends in a slash.
            EXPECT_EQ(entry.isFolder(), entry.path.back() == '/') << entry.path;
        }
        // The last entry is sub/inner.txt in both cases.
        EXPECT_EQ(*result.entries.back().fileData, bytesOf("inner"));
    }
}

// Left to libzip, entries carry 0777 and 0666, which unzip applies as they are.
TEST(ZipWriterTest, EntriesUnpackAsFoldersOf0755AndFilesOf0644) {
    TemporaryFolder tmp;
    writeFile(tmp.path() + "/Pages/Page 1.jpg", bytesOf("one"));
    writeFile(tmp.path() + "/disk.bin", bytesOf("disk"));

    const std::string written = tmp.path() + "/written.zip";
    auto writer = ZipWriter::create(written);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->addDirectory("Pages"));
    EXPECT_TRUE(writer->addFile("Pages/Page 0.jpg", bytesOf("zero")));
    EXPECT_TRUE(writer->addPreparedFile("Pages/Page 1.jpg", ZipWriter::prepareFile(bytesOf("one"))));
    EXPECT_TRUE(writer->addFileFromDisk("Pages/Page 2.jpg", tmp.path() + "/disk.bin"));
    ASSERT_TRUE(writer->close()) << writer->lastError();
    const std::string deflated = tmp.path() + "/deflated.zip";
    // With the default parent setting this archive holds "Pages/" and "Pages/Page 1.jpg", hence
    // the count of 2 below, against 4 entries from the four add methods.
    ASSERT_TRUE(ZipWriter::deflateDirectory(tmp.path() + "/Pages", deflated));

    for (const auto& path : {written, deflated}) {
        SCOPED_TRACE(path);
        const auto modes = testing_support::zipEntryModes(path);
        EXPECT_EQ(modes.size(), path == written ? 4u : 2u);
        for (const auto& [name, mode] : modes) {
            // Names ending in "/" must carry S_IFDIR | 0755, and all others S_IFREG | 0644.
            EXPECT_EQ(mode, name.back() == '/' ? (S_IFDIR | 0755u) : (S_IFREG | 0644u)) << name;
        }
        // What unzip itself makes of them, where it is installed.
        if (const auto listed = testing_support::zipinfoPermissions(path)) {
            EXPECT_EQ(listed->size(), modes.size());
            for (const auto& [name, permission] : *listed) {
                EXPECT_EQ(permission, name.back() == '/' ? "drwxr-xr-x" : "-rw-r--r--") << name;
            }
        }
    }
}

TEST(ZipWriterTest, EmptyArchiveIsStillAValidZip) {
    TemporaryFolder tmp;
    fs::create_directory(tmp.path() + "/empty");
    const std::string path = tmp.path() + "/empty.zip";
    // An empty folder with omit yields zero entries, yet the archive must still open.
    ASSERT_TRUE(ZipWriter::deflateDirectory(tmp.path() + "/empty", path, ZipWriter::ParentEntry::omit));
    auto archive = ZipArchive::openFile(path);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->entryNames().empty());
}

TEST(ZipWriterTest, FailuresAreReportedAndLeaveNoArchive) {
    TemporaryFolder tmp;
    std::string error;
    // A missing parent folder makes create fail and fill the error text.
    EXPECT_FALSE(ZipWriter::create(tmp.path() + "/missing/out.zip", &error));
    EXPECT_FALSE(error.empty());
    // A missing source folder fails, and no archive file is created.
    EXPECT_FALSE(ZipWriter::deflateDirectory(tmp.path() + "/nothing", tmp.path() + "/x.zip"));
    EXPECT_FALSE(fs::exists(tmp.path() + "/x.zip"));

    auto writer = ZipWriter::create(tmp.path() + "/out.zip");
    ASSERT_TRUE(writer);
    // Each is refused and sets lastError: a parent step, an absolute path, "a/../../x" (which
    // resolves to "../x"), an empty name, and ".".
    for (const char* unsafe : {"../x", "/abs", "a/../../x", "", "."}) {
        EXPECT_FALSE(writer->addFile(unsafe, bytesOf("x"))) << unsafe;
        EXPECT_FALSE(writer->lastError().empty());
    }
    // A file that is already missing is refused when it is added.
    EXPECT_FALSE(writer->addFileFromDisk("gone", tmp.path() + "/no-such-file"));
    EXPECT_TRUE(writer->addFile("a", bytesOf("a")));
    // A second entry named "a" is refused.
    EXPECT_FALSE(writer->addFile("a", bytesOf("again"))); // duplicate name
}

TEST(ZipWriterTest, AFileThatVanishesBeforeCloseFailsWithoutReplacingTheOldArchive) {
    TemporaryFolder tmp;
    const std::string path = tmp.path() + "/out.zip";
    // An existing file at the output path plays the role of an earlier archive that must survive.
    writeFile(path, bytesOf("previous archive"));
    writeFile(tmp.path() + "/page.jpg", bytesOf("page"));

    auto writer = ZipWriter::create(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->addFileFromDisk("page.jpg", tmp.path() + "/page.jpg"));
    // The file exists when it is added and is removed before close, so close is where its absence
    // is found.
    fs::remove(tmp.path() + "/page.jpg");
    EXPECT_FALSE(writer->close());
    EXPECT_FALSE(writer->lastError().empty());
    EXPECT_EQ(readFile(path), bytesOf("previous archive"));
    // Only out.zip remains: page.jpg is gone and the writer's temporary file has been removed.
    EXPECT_EQ(listTree(tmp.path()), (std::vector<std::string>{"out.zip"})); // no temporary left
}
