/*
 * Checks the file-backed secret store end to end. Values written through a SecretStore over
 * makeFileSecretBackend are read back by a fresh store on the same folder, and the folder and its
 * secrets.json are kept owner-only even under a permissive creation mask. A file that reads but
 * does not parse is copied aside as a numbered .damaged-N file before a write replaces it. A file
 * that cannot be opened or looked at is left untouched, and writes to it fail. Helpers loosen the
 * creation mask and use up every file handle around the calls under test, and the last tests check
 * the keyring factory without a session bus and the shared store inside a test environment.
 */
#include "platform/security/SecretStore.h"
#include "platform/foundation/Log.h"
#include "platform/security/Encoding.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Keeps only the permission bits, so a folder compares against 0700 without its type bits; a
// failed stat is reported as a test failure and yields 0, since the struct starts zeroed.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Test executables make their files owner-only through the creation mask, as
// the application does; under the user's usual mask only the store's own
// modes keep its file private.
struct UsualCreationMask {
    // Sets 022 on construction and restores the old mask in the destructor; under 022 a plain
    // creation gives 0755 folders and 0644 files, so 0700 and 0600 can only come from the store's
    // own modes.
    mode_t previous = ::umask(022);
    ~UsualCreationMask() { ::umask(previous); }
};

} // namespace

TEST(SecretStoreTest, FileBackendKeepsBytesPrivatelyAcrossRestarts) {
    const UsualCreationMask mask;
    testing_support::TemporaryFolder home;
    const std::string folder = home.path() + "/Keychain";
    // The length 7 is given because the literal holds a zero byte, which would end a string built
    // from a plain char pointer; with the newline and the last byte, the store must keep arbitrary
    // bytes, not just text.
    const std::string token("a\0b\nc=\xff", 7);
    {
        // The store lives in its own block so it is destroyed before the modes are checked and
        // before a second store reopens the same folder, which stands in for a restart.
        SecretStore store(makeFileSecretBackend(folder));
        ASSERT_TRUE(store.write("service", "token", token));
        ASSERT_TRUE(store.write("service", "other", "x"));
        ASSERT_TRUE(store.write("second service", "token", "y"));
    }
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/secrets.json"), 0600u);

    SecretStore reopened(makeFileSecretBackend(folder));
    EXPECT_EQ(reopened.backend(), SecretStore::Backend::File);
    EXPECT_EQ(reopened.read("service", "token"), token);
    EXPECT_EQ(reopened.read("second service", "token"), "y");
    EXPECT_EQ(reopened.read("service", "missing"), std::nullopt);

    ASSERT_TRUE(reopened.remove("service", "token"));
    // Removing a key that was never stored still reports success.
    ASSERT_TRUE(reopened.remove("service", "never there"));
    EXPECT_EQ(reopened.read("service", "token"), std::nullopt);
    EXPECT_EQ(reopened.read("service", "other"), "x");
}

TEST(SecretStoreTest, AWiderFolderIsMadePrivateAgainOnWrite) {
    const UsualCreationMask mask;
    testing_support::TemporaryFolder home;
    const std::string folder = home.path() + "/Keychain";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    SecretStore store(makeFileSecretBackend(folder));
    ASSERT_TRUE(store.write("s", "k", "v"));
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(SecretStoreTest, ADamagedFileReadsAsEmptyAndIsReplacedOnWrite) {
    testing_support::TemporaryFolder home;
    const std::string folder = home.path() + "/Keychain";
    std::filesystem::create_directories(folder);
    // The text breaks off partway, so the file cannot be taken as a whole, and the entry is read
    // as missing rather than as 12.
    std::ofstream(folder + "/secrets.json") << "{\"s\": {\"k\": 12}, broken";
    SecretStore store(makeFileSecretBackend(folder));
    EXPECT_EQ(store.read("s", "k"), std::nullopt);
    ASSERT_TRUE(store.write("s", "k", "v"));
    EXPECT_EQ(store.read("s", "k"), "v");
}

// A file the store cannot take whole is moved aside (owner-only, never over
// an earlier one) before the next write replaces it, so the secrets it may
// hold are not lost; entries of the wrong type are left out, the others
// still read.
TEST(SecretStoreTest, AFileItCannotTakeWholeIsKeptAsideBeforeItIsReplaced) {
    const UsualCreationMask mask;
    // The well-formed t/k entry holds this base64 text, the form the file keeps values in; the
    // same text is searched for in every log line below, so no stored value may be logged.
    const std::string y = base64Encode(bytesOf("y"));
    const struct {
        std::string text;
        // True only where the file is still an object of services, so the good t entry survives
        // the bad entries beside it; the false cases do not parse or are not objects.
        bool otherReads; // t/k reads "y"
    } cases[] = {
        {"{\"s\": {\"k\": 12}, broken", false},
        {"[]", false},
        {"null", false},
        {"\"x\"", false},
        {"", false},
        {std::string(100, '[') + std::string(100, ']'), false},
        // Entries of the wrong type: a service that is no object, a value that is no text.
        {R"({"s": 5, "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": "x", "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": [], "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": null, "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": {"k": 12}, "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": {"k": ["x"]}, "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": {"k": {}}, "t": {"k": ")" + y + R"("}})", true},
        {R"({"s": {"k": null}, "t": {"k": ")" + y + R"("}})", true},
    };
    // Each case gets its own temporary folder, so .damaged-1 is always the first aside copy for
    // that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        testing_support::TemporaryFolder home;
        const std::string folder = home.path() + "/Keychain";
        const std::string path = folder + "/secrets.json";
        std::filesystem::create_directories(folder);
        // Written under the usual mask and then widened to 0644 on the next line, so the 0600
        // checked on the aside copy comes from the store and not from the original file's mode.
        std::ofstream(path) << c.text;
        ::chmod(path.c_str(), 0644);
        SecretStore store(makeFileSecretBackend(folder));
        // The capture starts before the first read, so it also holds whatever the store logs while
        // parsing the damaged file, not only the message logged when the write keeps it aside.
        LogCapture log;
        EXPECT_EQ(store.read("s", "k"), std::nullopt);
        EXPECT_EQ(store.read("t", "k"), c.otherReads ? std::optional<std::string>("y") : std::nullopt);
        // This write keeps the old text aside and replaces the file; where otherReads is true, the
        // t entry is carried into the new file, as the read after it shows.
        ASSERT_TRUE(store.write("s", "k", "v"));
        EXPECT_EQ(store.read("s", "k"), "v");
        EXPECT_EQ(store.read("t", "k"), c.otherReads ? std::optional<std::string>("y") : std::nullopt);

        // Aside copies are numbered from 1 beside secrets.json and must hold the old bytes
        // unchanged, the empty file included.
        const std::string aside = path + ".damaged-1";
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
        EXPECT_EQ(modeOf(aside), 0600u);
        EXPECT_TRUE(log.contains("was kept as " + aside));
        // Each captured line is searched for the encoded value of t/k, the form in which it would
        // appear if the file's text were logged.
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find(y), std::string::npos) << "a secret was logged: " << line;
        }

        // The new file is whole: the next write keeps nothing aside; a
        // later damaged file goes beside the first one, not over it.
        ASSERT_TRUE(store.write("s", "j", "w"));
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged-2"));
        // Damaging the file again makes the next write pick .damaged-2, and the first copy must
        // still hold its own content.
        std::ofstream(path) << c.text;
        ASSERT_TRUE(store.write("s", "k", "v2"));
        std::ifstream second(path + ".damaged-2", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), c.text);
        std::ifstream first(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), c.text);
    }
}

namespace {

// Runs `call` with no file handle left to open.
void withoutFileHandles(const std::function<void()>& call) {
    // Lowers the soft limit to at most 256 so the loop below reaches it quickly, then opens
    // /dev/null until open fails, leaving no descriptor free while call runs; afterwards the
    // handles are closed and the old limit is put back.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        held.push_back(fd);
    }
    call();
    for (const int fd : held) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

} // namespace

// A file that cannot be looked at or read (as opposed to one that reads and
// does not parse) reads as empty, and a write fails and leaves it as it is:
// it may hold every other sign-in.
TEST(SecretStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndTheWriteFails) {
    namespace fs = std::filesystem;
    // Each case breaks the file in its own way: spoil changes what is at the path, around wraps
    // the calls, and readsAgain says whether t/k reads once the wrapper has returned, which holds
    // only when the fault lasted just for the call.
    const struct {
        const char* what;
        std::function<void(const std::string& path)> spoil;
        std::function<void(const std::function<void()>&)> around;
        bool readsAgain; // once the fault is gone
    } cases[] = {
        {"no file handles left", [](const std::string&) {}, withoutFileHandles, true},
        {"a folder in its place",
         [](const std::string& path) {
             // A folder named secrets.json can be looked at but cannot be read as a file.
             fs::remove(path);
             fs::create_directory(path);
         },
         [](const std::function<void()>& call) { call(); }, false},
        {"a link to itself (it cannot be looked for)",
         [](const std::string& path) {
             // The link points at its own name, so every attempt to open it fails on a loop of
             // links rather than on a missing file.
             fs::remove(path);
             fs::create_symlink("secrets.json", path);
         },
         [](const std::function<void()>& call) { call(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TemporaryFolder home;
        const std::string folder = home.path() + "/Keychain";
        const std::string path = folder + "/secrets.json";
        SecretStore store(makeFileSecretBackend(folder));
        // A good entry is written first, so the test can check that a failed write neither
        // replaces the file nor moves it aside.
        ASSERT_TRUE(store.write("t", "k", "y"));
        c.spoil(path);
        struct stat before {};
        // lstat describes the link or folder itself rather than what it points to, so the inode
        // and mode compared later show that the same thing is still at the path.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        bool written = true;
        std::optional<std::string> read;
        c.around([&] {
            written = store.write("s", "k", "v");
            read = store.read("t", "k");
        });
        EXPECT_FALSE(written);
        EXPECT_EQ(read, std::nullopt);
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_FALSE(fs::exists(path + ".damaged-1")) << "taken for damage";
        EXPECT_EQ(store.read("t", "k"), c.readsAgain ? std::optional<std::string>("y") : std::nullopt);
        EXPECT_EQ(store.read("s", "k"), std::nullopt);
    }
}

TEST(SecretStoreTest, ADamagedFileIsParsedAndLoggedOnce) {
    testing_support::TemporaryFolder home;
    const std::string folder = home.path() + "/Keychain";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/secrets.json") << "{broken";
    SecretStore store(makeFileSecretBackend(folder));
    LogCapture log;
    for (const char* key : {"a", "b", "c", "d"}) {
        EXPECT_EQ(store.read("s", key), std::nullopt);
    }
    // Four reads of the same damaged file log the damage only once.
    EXPECT_EQ(log.count("damaged"), 1u);
    // Even though the damage was seen earlier, the write still keeps the file aside as .damaged-1
    // before replacing it.
    ASSERT_TRUE(store.write("s", "k", "v")) << "still kept aside and replaced";
    EXPECT_EQ(store.read("s", "k"), "v");
    EXPECT_TRUE(std::filesystem::exists(folder + "/secrets.json.damaged-1"));
}

TEST(SecretStoreTest, WithoutASessionBusThereIsNoKeyring) {
    // The old value is copied into a string before the variable is unset, because the pointer from
    // getenv need not stay valid once the environment changes; it is set again only if it existed.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string restore = saved ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With no session bus address the factory gives no backend at all.
    EXPECT_EQ(makeKeyringSecretBackend(), nullptr);
    if (saved) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
    }
}

TEST(SecretStoreTest, TestsKeepTheSharedStoreInTheirOwnHome) {
    testing_support::TestEnvironment environment;
    // While the environment is alive, the shared store is file-backed and writes its secrets.json
    // under defaultFileFolder.
    EXPECT_EQ(SecretStore::shared().backend(), SecretStore::Backend::File);
    ASSERT_TRUE(SecretStore::shared().write("s", "k", "v"));
    EXPECT_TRUE(std::filesystem::exists(SecretStore::defaultFileFolder() + "/secrets.json"));
}
