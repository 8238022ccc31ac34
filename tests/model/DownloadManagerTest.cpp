/*
 * Exercises DownloadManager against a local PackServer. Each test either points the packHost
 * setting at the server or leaves it unset so packs come from the bundle. It then asks for a
 * catalogue item's download and drains the event loop with env.runUntilIdle(). Afterwards it
 * checks the item's state, the states recorded in statusPosts, the files in the category folders,
 * the log lines and the ended notifications collected in ends. The fixture creates every in-app
 * subcategory before any index lookup and clears the settings on teardown.
 */
#include "model/DownloadManager.h"
#include "model/FilesUtils.h"
#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "tests/model/PaperPacksTestSupport.h"
#include "tests/support/SyncRecorder.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using packs_test::PackServer;
using packs_test::PacksTest;
using packs_test::readText;
using scribora::DownloadManager;
using scribora::FilesUtils;
using scribora::InAppManager;
using scribora::InAppObject;

namespace {

class DownloadManagerTest : public PacksTest {
protected:
    // Subcategory folders must exist before getCategoryIndexByTitle can find the Ruled Paper
    // index, so they are created first.
    DownloadManagerTest() {
        FilesUtils::createAllSubcategoriesForInApp();
        ruled = catalogue.getInAppObjectByTitle("Ruled Paper");
        ruledIndex = FilesUtils::getCategoryIndexByTitle("Ruled Paper");
    }
    // An empty settings map removes packHost, so a later test that never calls useServer falls
    // back to the bundle.
    ~DownloadManagerTest() override { platform::Settings::shared().setValues({}); }

    // Downloads reach the local server only while packHost holds its base URL.
    void useServer() { platform::Settings::shared().setValues({{"packHost", server.baseUrl()}}); }
    // Real pack bytes from the bundle's packs folder, which the server can then serve under an
    // item's downloadPath.
    std::string bundledPack(const std::string& name) {
        return readText(platform::Bundle::mainBundle().bundlePath() + "/packs/" + name);
    }
    // Keeps only the state of each recorded status post, in posting order.
    std::vector<int> postedStates() const {
        std::vector<int> states;
        for (const auto& [item, state] : statusPosts) {
            states.push_back(state);
        }
        return states;
    }

    PackServer server;
    InAppManager catalogue;
    std::shared_ptr<DownloadManager> downloads = DownloadManager::create();
    std::shared_ptr<InAppObject> ruled;
    int ruledIndex = 0;
    // Each "PackDownloadEnded": whether the pack was installed.
    std::vector<bool> ends;
    // The observer is added as the fixture is built, so the ended notice of the very first
    // download is caught; each notice carries whether the pack was installed.
    platform::ObserverToken endsToken = platform::NotificationCenter::defaultCenter().addObserverForName(
        DownloadManager::kDownloadEndedNotification,
        [this](const platform::Notification& note) { ends.push_back(note.object.asBool()); });
};

TEST_F(DownloadManagerTest, ASuccessfulDownloadInstallsThePack) {
    useServer();
    server.setFile(ruled->downloadPath(), bundledPack(ruled->downloadPath()));
    // The category starts empty, so a non-empty listing later can only come from this download.
    ASSERT_TRUE(FilesUtils::getFilesListInCategory(ruledIndex).empty());

    downloads->downloadItem(ruled);
    // Before the loop runs, the item is already Downloading and the queue started; the transfer
    // itself happens inside runUntilIdle.
    EXPECT_EQ(ruled->state(), InAppObject::Downloading);
    EXPECT_TRUE(downloads->isQueueStarted());
    EXPECT_TRUE(log.contains("item file path: " + ruled->downloadPath()));
    env.runUntilIdle();

    EXPECT_EQ(ruled->state(), InAppObject::Installed);
    // Exactly two posts: Downloading when queued, Installed when done.
    EXPECT_EQ(postedStates(), (std::vector<int>{InAppObject::Downloading, InAppObject::Installed}));
    EXPECT_FALSE(downloads->isQueueStarted());
    EXPECT_EQ(server.requestCount(), 1);
    const auto papers = FilesUtils::getFilesListInCategory(ruledIndex);
    EXPECT_FALSE(papers.empty());
    // Every installed paper has a thumbnail, so the two listings match in size.
    EXPECT_EQ(papers.size(), FilesUtils::getThumbsFilesListInCategory(ruledIndex).size());
    // The archive landed in a downloads folder of its own and is gone.
    EXPECT_TRUE(fs::is_empty(DownloadManager::getDownloadsFolder()));
    // The downloads folder sits directly in Caches and is not the shared Temp folder.
    EXPECT_EQ(fs::path(DownloadManager::getDownloadsFolder()).parent_path(), FilesUtils::getCachesFolder());
    EXPECT_NE(DownloadManager::getDownloadsFolder(), FilesUtils::getTempFolder());
    EXPECT_TRUE(log.contains("Queue finished"));
    // The item's log line for becoming Installed is written exactly once.
    EXPECT_EQ(log.count("Купили Ruled Paper"), 1u);
    EXPECT_EQ(ends, std::vector<bool>{true});
}

// The pack is unpacked, flushed and moved in off the interface thread, and
// its files are on the disk before the catalogue that names it installed.
TEST_F(DownloadManagerTest, APackIsFlushedOffTheInterfaceThreadBeforeTheCatalogueNamesIt) {
    useServer();
    server.setFile(ruled->downloadPath(), bundledPack(ruled->downloadPath()));
    // Created on the test thread, which stands for the interface thread in pathsOnRecordingThread,
    // and before the download so it sees every flush that follows.
    const testing_support::SyncRecorder recorder;
    downloads->downloadItem(ruled);
    env.runUntilIdle();
    ASSERT_EQ(ruled->state(), InAppObject::Installed);
    // storeData writes in the background; waitUntilStored blocks until that write ends and reports
    // whether it succeeded.
    catalogue.storeData();
    ASSERT_TRUE(catalogue.waitUntilStored());

    EXPECT_EQ(recorder.pathsOnRecordingThread(), std::vector<std::string>{}) << "the interface thread";
    const auto flushed = recorder.paths();
    const std::string catalogueFile = fs::canonical(FilesUtils::inAppCatalogueFilePath()).string();
    const auto isPack = [](const std::string& path) { return path.find("Ruled Paper") != std::string::npos; };
    const auto isCatalogue = [&](const std::string& path) {
        // A prefix test: the catalogue is flushed as a temporary sibling whose name starts with
        // the file path plus ".tmp-".
        return path.rfind(catalogueFile + ".tmp-", 0) == 0;
    };
    // The last pack flush is searched from the end, the first catalogue flush from the start.
    const auto lastPack = std::find_if(flushed.rbegin(), flushed.rend(), isPack);
    const auto firstCatalogue = std::find_if(flushed.begin(), flushed.end(), isCatalogue);
    ASSERT_NE(lastPack, flushed.rend()) << testing::PrintToString(flushed);
    ASSERT_NE(firstCatalogue, flushed.end()) << testing::PrintToString(flushed);
    // Turns the reverse iterator into a forward index. For flushed = [pack, pack, catalogue],
    // lastPack is index 1 (rend() - lastPack - 1 = 1), which must be below the catalogue's index
    // 2.
    EXPECT_LT(flushed.rend() - lastPack - 1, firstCatalogue - flushed.begin())
        << testing::PrintToString(flushed);
}

TEST_F(DownloadManagerTest, AFailedDownloadLeavesThePackNotInstalled) {
    // The crafted archive holds an entry whose path climbs out of the extraction folder next to a
    // normal entry; the item must still end NotInstalled.
    const std::string hostile = FilesUtils::getCachesFolder() + "/hostile.zip";
    zip_test::craftArchive(hostile, {{"../../escaped.png", "x"}, {"08_Ruled Paper/01_Fine.png", "fine"}});
    struct Case {
        const char* what;
        std::optional<std::string> body; // none: not served, so 404
    };
    // The hostile bytes are captured here, so the crafted file can be deleted before any download
    // runs.
    const std::vector<Case> cases = {
        {"HTTP 404", std::nullopt},
        {"corrupt zip", std::string("PK\x03\x04 not really an archive")},
        {"hostile zip", readText(hostile)},
    };
    fs::remove(hostile);
    useServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so each case sees only its own posts, end notices and log lines.
        statusPosts.clear();
        ends.clear();
        log.clear();
        // The 404 case runs first, when the server has no file for the path yet.
        if (c.body) {
            server.setFile(ruled->downloadPath(), *c.body);
        }
        downloads->downloadItem(ruled);
        env.runUntilIdle();

        EXPECT_EQ(ruled->state(), InAppObject::NotInstalled);
        EXPECT_EQ(postedStates(), (std::vector<int>{InAppObject::Downloading, InAppObject::NotInstalled}));
        EXPECT_FALSE(downloads->isQueueStarted());
        // A failed download leaves no archive behind either.
        EXPECT_TRUE(fs::is_empty(DownloadManager::getDownloadsFolder()));
        EXPECT_TRUE(log.contains("Request failed: "));
        EXPECT_EQ(log.count("Купили"), 0u);
        EXPECT_EQ(ends, std::vector<bool>{false});
    }
    // One request per case, so a failure is not retried.
    EXPECT_EQ(server.requestCount(), 3);
    // The climbing entry must not have been written relative to either of these folders.
    EXPECT_FALSE(fs::exists(fs::path(FilesUtils::getLibraryFolder()) / "escaped.png"));
    EXPECT_FALSE(fs::exists(fs::path(FilesUtils::getCachesFolder()) / "escaped.png"));

    // The user can ask again, and a good archive then installs.
    server.setFile(ruled->downloadPath(), bundledPack(ruled->downloadPath()));
    // A failed item is back to NotInstalled, so downloadItem queues it again.
    downloads->downloadItem(ruled);
    env.runUntilIdle();
    EXPECT_EQ(ruled->state(), InAppObject::Installed);
}

// No useServer call: packHost is unset, so the pack is read from the bundle and the server gets no
// request.
TEST_F(DownloadManagerTest, WithoutAPackHostPacksComeFromTheBundle) {
    auto graph = catalogue.getInAppObjectByTitle("Graph Paper");
    downloads->downloadItem(graph);
    env.runUntilIdle();
    EXPECT_EQ(graph->state(), InAppObject::Installed);
    EXPECT_FALSE(
        FilesUtils::getFilesListInCategory(FilesUtils::getCategoryIndexByTitle("Graph Paper")).empty());
    EXPECT_EQ(server.requestCount(), 0);
}

// Three packs are queued before the loop runs, then Ruled Paper is asked for again while still
// Downloading.
TEST_F(DownloadManagerTest, SeveralPacksDownloadTogetherAndARunningOneIsNotAskedForTwice) {
    useServer();
    const std::vector<std::string> titles = {"Ruled Paper", "Photo Frames", "Music Extra"};
    for (const auto& title : titles) {
        auto item = catalogue.getInAppObjectByTitle(title);
        server.setFile(item->downloadPath(), bundledPack(item->downloadPath()));
        downloads->downloadItem(item);
    }
    downloads->downloadItem(ruled);
    env.runUntilIdle();

    // Three requests, not four: the repeated request for a running item is dropped.
    EXPECT_EQ(server.requestCount(), 3);
    for (const auto& title : titles) {
        EXPECT_EQ(catalogue.getInAppObjectByTitle(title)->state(), InAppObject::Installed) << title;
        EXPECT_FALSE(FilesUtils::getFilesListInCategory(FilesUtils::getCategoryIndexByTitle(title)).empty());
    }
    EXPECT_FALSE(downloads->isQueueStarted());
    // The queue reports finishing once, after all three packs.
    EXPECT_EQ(log.count("Queue finished"), 1u);
    EXPECT_EQ(log.count("Купили"), 3u);
    EXPECT_EQ(ends, (std::vector<bool>{true, true, true})); // none for the download asked for twice
}

TEST_F(DownloadManagerTest, CatalogueAddressesAreResolvedAgainstThePackHost) {
    const std::string bundlePacks = platform::Bundle::mainBundle().bundlePath() + "/packs";
    struct Case {
        std::string host, downloadPath, url;
    };
    // An empty host gives a file URL into the bundle's packs folder. A host with scheme and
    // trailing slash is joined as is. A bare host gets https, with the space in the path encoded
    // as %20. An absolute URL in the catalogue is kept and the host ignored.
    const std::vector<Case> cases = {
        {"", "ruled-paper.zip", "file://" + bundlePacks + "/ruled-paper.zip"},
        {"http://127.0.0.1:8080/packs/", "ruled-paper.zip", "http://127.0.0.1:8080/packs/ruled-paper.zip"},
        {"packs.example.com", "Ruled Paper.zip", "https://packs.example.com/Ruled%20Paper.zip"},
        {"packs.example.com", "https://other.example.com/a.zip", "https://other.example.com/a.zip"},
    };
    for (const Case& c : cases) {
        // The setting is changed inside the loop, so each resolution must follow the packHost
        // current at that call.
        platform::Settings::shared().setValues({{"packHost", c.host}});
        EXPECT_EQ(DownloadManager::resolvedDownloadUrl(c.downloadPath), c.url) << c.host;
    }
}

} // namespace
