#include "platform/security/SecretStore.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

unsigned modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Test executables make their files owner-only through the creation mask, as
// the application does; under the user's usual mask only the store's own
// modes keep its file private.
struct UsualCreationMask {
    mode_t previous = ::umask(022);
    ~UsualCreationMask() { ::umask(previous); }
};

} // namespace

TEST(SecretStoreTest, FileBackendKeepsBytesPrivatelyAcrossRestarts) {
    const UsualCreationMask mask;
    testing_support::TemporaryFolder home;
    const std::string folder = home.path() + "/Keychain";
    const std::string token("a\0b\nc=\xff", 7);
    {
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
    std::ofstream(folder + "/secrets.json") << "{\"s\": {\"k\": 12}, broken";
    SecretStore store(makeFileSecretBackend(folder));
    EXPECT_EQ(store.read("s", "k"), std::nullopt);
    ASSERT_TRUE(store.write("s", "k", "v"));
    EXPECT_EQ(store.read("s", "k"), "v");
}

TEST(SecretStoreTest, WithoutASessionBusThereIsNoKeyring) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string restore = saved ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(makeKeyringSecretBackend(), nullptr);
    if (saved) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
    }
}

TEST(SecretStoreTest, TestsKeepTheSharedStoreInTheirOwnHome) {
    testing_support::TestEnvironment environment;
    EXPECT_EQ(SecretStore::shared().backend(), SecretStore::Backend::File);
    ASSERT_TRUE(SecretStore::shared().write("s", "k", "v"));
    EXPECT_TRUE(std::filesystem::exists(SecretStore::defaultFileFolder() + "/secrets.json"));
}
