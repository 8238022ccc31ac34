/*
 * Checks how InAppManager builds its catalogue: from the bundled InAppsList resource on a fresh
 * install, or from the stored InAppData archive when that can be read. It also checks that
 * storeData writes the archive off the test thread. Catalogues are compared by category ID against
 * kDownloadableTitles in order. A keyed-archive round trip of InAppObject fields is covered, along
 * with the status posts and purchase log lines that setState emits.
 */
#include "model/InAppManager.h"
#include "model/FilesUtils.h"
#include "model/InAppObject.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/Plist.h"
#include "tests/model/PaperPacksTestSupport.h"
#include "tests/support/SyncRecorder.h"

#include <filesystem>

namespace fs = std::filesystem;
using packs_test::PacksTest;
using scribora::FilesUtils;
using scribora::InAppManager;
using scribora::InAppObject;

namespace {

// The downloadable categories in catalogue order; free categories such as Basic are absent.
const std::vector<std::string> kDownloadableTitles = {"Ruled Paper",   "Graph Paper",  "Photo Frames",
                                                      "Business Plus", "Sports Coach", "Paper Games",
                                                      "Music Pro",     "Music Extra"};

// Category IDs in list order, so whole catalogues compare in one expectation.
std::vector<std::string> categoryIDs(const std::vector<std::shared_ptr<InAppObject>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item->categoryID());
    }
    return ids;
}

class InAppManagerTest : public PacksTest {};

TEST_F(InAppManagerTest, AFreshInstallReadsTheCatalogueResourceAllNotInstalled) {
    InAppManager manager;
    const auto items = manager.getInAppList();
    EXPECT_EQ(categoryIDs(items), kDownloadableTitles);
    for (const auto& item : items) {
        SCOPED_TRACE(item->categoryID());
        EXPECT_EQ(item->state(), InAppObject::NotInstalled);
        EXPECT_FALSE(item->productID().empty());
        // On a fresh install each item's title equals its category ID.
        EXPECT_EQ(item->productTitle(), item->categoryID());
        EXPECT_FALSE(item->productDescription().empty());
        EXPECT_TRUE(item->downloadPath().ends_with(".zip"));
    }
    // Every catalogue item fills a category the paper folder knows.
    FilesUtils::createAllSubcategoriesForInApp();
    for (const auto& item : items) {
        EXPECT_NE(FilesUtils::getCategoryIndexByTitle(item->categoryID()), platform::kNotFound);
    }

    // Lookup returns the very item the list holds, matches case-sensitively and gives nullptr for
    // unknown titles.
    EXPECT_EQ(manager.getInAppObjectByTitle("Graph Paper"), items[1]);
    EXPECT_EQ(manager.getInAppObjectByTitle("Basic"), nullptr) << "a free category has no item";
    EXPECT_EQ(manager.getInAppObjectByTitle("graph paper"), nullptr);
}

TEST_F(InAppManagerTest, TheStoredCatalogueKeepsStatesAndWinsOverTheResource) {
    {
        InAppManager manager;
        manager.getInAppList()[0]->setState(InAppObject::Installed);
        manager.getInAppList()[1]->setState(InAppObject::Downloading);
        const testing_support::SyncRecorder recorder;
        // storeData takes the items as they are at the call; the change on the next line must not
        // reach the file.
        manager.storeData();
        // Written from the items as they were when it was asked for.
        manager.getInAppList()[2]->setState(InAppObject::Installed);
        ASSERT_TRUE(manager.waitUntilStored());
        EXPECT_TRUE(log.contains("Store InApps to disk: Success"));
        EXPECT_FALSE(recorder.paths().empty());
        EXPECT_EQ(recorder.pathsOnRecordingThread(), std::vector<std::string>{}) << "the interface thread";
    }
    // A later version ships another resource; the stored list still wins.
    testing_support::TemporaryFolder otherBundle;
    platform::PlistValue item = platform::PlistValue::dictionary();
    item.set("Category ID", "Somewhere Else");
    item.set("Product ID", "other");
    platform::PlistValue list = platform::PlistValue::array();
    list.append(item);
    ASSERT_TRUE(platform::Plist::writeFile(list, otherBundle.path() + "/InAppsList.plist",
                                           platform::PlistFormat::Xml));
    const std::string bundle = platform::Bundle::mainBundle().bundlePath();
    // The other bundle is in place only while the second manager is built, so only its constructor
    // sees the other resource.
    platform::Bundle::setMainBundlePath(otherBundle.path());
    InAppManager reread;
    platform::Bundle::setMainBundlePath(bundle);

    const auto items = reread.getInAppList();
    // The stored list wins: the original category IDs come back, not Somewhere Else.
    EXPECT_EQ(categoryIDs(items), kDownloadableTitles);
    EXPECT_EQ(items[0]->state(), InAppObject::Installed);
    // A download cut off by the end of the last run has nothing behind it.
    EXPECT_EQ(items[1]->state(), InAppObject::NotInstalled);
    // Item 2 was set Installed after storeData, so the stored copy kept NotInstalled.
    EXPECT_EQ(items[2]->state(), InAppObject::NotInstalled);
    // Descriptions survive the store and match a fresh read of the resource.
    EXPECT_EQ(items[3]->productDescription(), InAppManager().getInAppList()[3]->productDescription());
}

TEST_F(InAppManagerTest, AnUnreadableStoredCatalogueFallsBackToTheResource) {
    // A file that is not an archive is ignored and the resource is read instead.
    std::ofstream(library() + "/InAppData") << "damaged";
    InAppManager manager;
    EXPECT_EQ(categoryIDs(manager.getInAppList()), kDownloadableTitles);

    // And a write that fails says so.
    fs::remove(library() + "/InAppData");
    // A folder in the archive's place makes the write fail, so waitUntilStored reports false.
    fs::create_directory(library() + "/InAppData");
    manager.storeData();
    EXPECT_FALSE(manager.waitUntilStored());
    EXPECT_TRUE(log.contains("Store InApps to disk: Error"));
}

TEST_F(InAppManagerTest, ItemsRoundTripThroughTheKeyedArchive) {
    platform::PlistValue dictionary = platform::PlistValue::dictionary();
    dictionary.set("Category ID", "Graph Paper");
    dictionary.set("Product ID", "com.example.graph");
    dictionary.set("Product Title", "Graph «Paper»");
    dictionary.set("Product Description", "Squares, dots and hexagons.");
    dictionary.set("Download URL", "graph-paper.zip");
    // All five dictionary keys map onto item fields; the « » title checks that non-ASCII text
    // survives.
    auto item = InAppObject::initWithDictionary(dictionary);
    item->setState(InAppObject::Installed);
    // An item made from an empty dictionary comes back with empty fields and NotInstalled.
    auto bare = InAppObject::initWithDictionary(platform::PlistValue::dictionary());
    const auto bytes = FilesUtils::archivedInAppObjects({item, bare});
    ASSERT_TRUE(bytes);
    // Written to the catalogue path, where getInAppObjects reads it back.
    ASSERT_TRUE(platform::writeFileAtomically(FilesUtils::inAppCatalogueFilePath(), *bytes));

    const auto read = FilesUtils::getInAppObjects();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    const auto& copy = (*read)[0];
    EXPECT_EQ(copy->categoryID(), "Graph Paper");
    EXPECT_EQ(copy->productID(), "com.example.graph");
    EXPECT_EQ(copy->productTitle(), "Graph «Paper»");
    EXPECT_EQ(copy->productDescription(), "Squares, dots and hexagons.");
    EXPECT_EQ(copy->downloadPath(), "graph-paper.zip");
    EXPECT_EQ(copy->state(), InAppObject::Installed);
    EXPECT_EQ((*read)[1]->categoryID(), "");
    EXPECT_EQ((*read)[1]->state(), InAppObject::NotInstalled);
}

TEST_F(InAppManagerTest, EverySetStatePostsButOnlyBecomingInstalledCountsAsAPurchase) {
    auto item = InAppManager().getInAppObjectByTitle("Music Pro");
    ASSERT_TRUE(item);
    // Five calls give five posts, repeats included. Only the two changes into Installed, from
    // Downloading and from NotInstalled, log a purchase; Installed to Installed does not.
    for (int state : {InAppObject::Downloading, InAppObject::Installed, InAppObject::Installed,
                      InAppObject::NotInstalled, InAppObject::Installed}) {
        item->setState(state);
    }
    ASSERT_EQ(statusPosts.size(), 5u);
    for (const auto& [posted, state] : statusPosts) {
        EXPECT_EQ(posted, item);
    }
    EXPECT_EQ(statusPosts[2].second, InAppObject::Installed);
    EXPECT_EQ(log.count("Купили Music Pro"), 2u);
}

} // namespace
