#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/StorageQueue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/model/ModelTestSupport.h"

#include <QColor>
#include <QImage>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

namespace fs = std::filesystem;
using model_test::ModelTest;
using scribora::FilesUtils;
using scribora::Note;
using scribora::Page;

namespace {

platform::Image solid(QColor color) {
    QImage pixels(16, 20, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(color);
    return platform::Image(pixels);
}

QColor colorOf(const std::optional<platform::Image>& image) {
    return image && !image->isNull() ? image->qimage().pixelColor(5, 5) : QColor();
}

std::shared_ptr<Note> readBack(const std::shared_ptr<Note>& note) {
    Note::registerArchiveClasses();
    auto data = platform::KeyedArchiver::archivedDataWithRootObject(note);
    auto result = platform::KeyedUnarchiver::unarchiveObjectWithData(*data);
    return result.root.objectAs<Note>();
}

class PageThumbnailTest : public ModelTest {
protected:
    std::shared_ptr<Note> datedNotebook() {
        auto note = std::make_shared<Note>();
        note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1355390700));
        note->createPage()->setCreatedDate(platform::Date::dateWithTimeIntervalSince1970(1355390800.5));
        return note;
    }
};

TEST_F(PageThumbnailTest, AThumbnailIsWrittenAsPngUnderTheNotebookFolder) {
    auto note = datedNotebook();
    const auto page = note->pages()[1];
    EXPECT_EQ(page->getPageImage(), std::nullopt);

    page->setPageImage(solid(Qt::red));
    // The names are final before the write has run.
    const std::string folder = home.path() + "/Library/1355390700.000000";
    EXPECT_EQ(page->fileName(), "Page_1355390800.500000.jpg");
    EXPECT_EQ(page->imageFilePath(), folder + "/Page_1355390800.500000.jpg");
    settle();

    const auto bytes = model_test::readFile(*page->imageFilePath());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(model_test::entriesOf(folder), std::vector<std::string>{"Page_1355390800.500000.jpg"});
    EXPECT_EQ(colorOf(page->getPageImage()), QColor(Qt::red));

    // The first page of a notebook made by init keeps identifier 0.
    note->pages()[0]->setPageImage(solid(Qt::blue));
    settle();
    EXPECT_TRUE(fs::is_directory(home.path() + "/Library/0.000000"));
}

TEST_F(PageThumbnailTest, AStoredPageFindsItsThumbnailAfterTheLibraryMoved) {
    auto note = datedNotebook();
    note->pages()[1]->setPageImage(solid(Qt::green));
    settle();
    const auto stored = readBack(note);
    ASSERT_TRUE(stored);
    EXPECT_EQ(colorOf(stored->pages()[1]->getPageImage()), QColor(Qt::green));

    testing_support::TemporaryFolder moved;
    fs::copy(home.path(), moved.path(), fs::copy_options::recursive);
    fs::remove_all(home.path() + "/Library");
    platform::Folders::setHome(moved.path());

    const auto again = readBack(note);
    ASSERT_TRUE(again);
    // The stored path still names the old place; the file is found in the new.
    EXPECT_EQ(again->pages()[1]->imageFilePath(), note->pages()[1]->imageFilePath());
    EXPECT_EQ(colorOf(again->pages()[1]->getPageImage()), QColor(Qt::green));
}

TEST_F(PageThumbnailTest, TheCacheFollowsTheLastImageAndWritingThePageDropsIt) {
    auto note = datedNotebook();
    const auto page = note->pages()[1];
    page->setPageImage(solid(Qt::red));
    page->setPageImage(solid(Qt::yellow));
    EXPECT_EQ(colorOf(page->getPageImage()), QColor(Qt::yellow));
    settle();
    // Both writes ran in order: the file holds the later image.
    EXPECT_EQ(colorOf(platform::Image::fromFile(*page->imageFilePath())), QColor(Qt::yellow));

    // None empties the cache and writes nothing; the file is read again.
    page->setPageImage(std::nullopt);
    fs::remove(*page->imageFilePath());
    EXPECT_EQ(page->getPageImage(), std::nullopt);
    page->setPageImage(solid(Qt::red));
    settle();
    readBack(note);
    model_test::writeFile(*page->imageFilePath(), std::string("no longer an image"));
    EXPECT_EQ(page->getPageImage(), std::nullopt);
}

// Going back to the library stores the notebook (which drops the cached
// thumbnail) while the thumbnail may still be on its way to its file: a read
// then waits for the write instead of finding no file.
TEST_F(PageThumbnailTest, AReadAfterTheCacheWasDroppedWaitsForTheThumbnailsWrite) {
    auto note = datedNotebook();
    const auto page = note->pages()[0];
    std::promise<void> release;
    auto held = release.get_future().share();
    scribora::storageQueue().async([held] { held.wait(); }); // the write queues behind this
    page->setPageImage(solid(Qt::blue));
    readBack(note);
    auto read = std::async(std::launch::async, [page] { return page->readPageImage(); });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(colorOf(read.get()), QColor(Qt::blue));
}

TEST_F(PageThumbnailTest, ThumbnailNamesFromAnArchiveCannotReachOtherFiles) {
    const std::string victim = home.path() + "/victim";
    model_test::writeFile(victim, std::string("precious"));
    fs::create_directories(home.path() + "/Library/0.000000");
    QImage outside(4, 4, QImage::Format_ARGB32);
    outside.fill(Qt::magenta);
    outside.save(QString::fromStdString(home.path() + "/Library/outside.png"));

    for (const std::string& name : {std::string("../outside.png"), std::string(".."), std::string("")}) {
        Page page;
        page.setFileName(name);
        page.setImageFilePath(victim);
        // A name with folders keeps only its last part, inside the page's folder.
        EXPECT_EQ(page.getPageImage(), std::nullopt) << name;

        // A new thumbnail never deletes a file that only the archive names.
        page.setPageImage(solid(Qt::red));
        settle();
        EXPECT_EQ(model_test::readText(victim), "precious");
    }
}

TEST_F(PageThumbnailTest, AnArchiveQueuedAfterAThumbnailFindsItWritten) {
    auto note = datedNotebook();
    const std::string path = FilesUtils::getDataFolder() + "/1355390700.000000";
    bool thumbnailThere = false;
    // The close road: the page view stores the thumbnail, then the notebook
    // is written on the storage queue.
    note->pages()[1]->setPageImage(solid(Qt::cyan));
    scribora::storageQueue().async([note, path, &thumbnailThere] {
        thumbnailThere = fs::exists(*note->pages()[1]->imageFilePath());
        FilesUtils::storeObject(note, path);
    });
    settle();
    EXPECT_TRUE(thumbnailThere);

    const auto notes = FilesUtils::getNotesFromDisk();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->pages()[1]->fileName(), "Page_1355390800.500000.jpg");
    EXPECT_EQ(colorOf(notes[0]->pages()[1]->getPageImage()), QColor(Qt::cyan));
}

TEST_F(PageThumbnailTest, GridLoadingAndNewThumbnailsMeetSafely) {
    auto note = datedNotebook();
    const auto page = note->pages()[1];
    page->setPageImage(solid(Qt::red));
    settle();
    page->setPageImage(std::nullopt);

    // The grid cells load on a background queue while the page view stores
    // new thumbnails on the main thread.
    std::atomic<int> unexpected{0};
    for (int i = 0; i < 50; ++i) {
        platform::Dispatch::globalQueue(platform::QueuePriority::Default).async([page, &unexpected] {
            const QColor color = colorOf(page->getPageImage());
            if (color != QColor(Qt::red) && color != QColor(Qt::blue)) {
                ++unexpected;
            }
        });
        page->setPageImage(i % 2 ? solid(Qt::red) : solid(Qt::blue));
    }
    settle();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(colorOf(page->getPageImage()), QColor(Qt::red));
    EXPECT_EQ(colorOf(platform::Image::fromFile(*page->imageFilePath())), QColor(Qt::red));
}

} // namespace
