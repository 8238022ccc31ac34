// Photo intake: reading with a size bound, turning upright by the EXIF
// orientation, fitting into a page, storing and handing over; and the
// pictures-folder picker.

#include "editor/PhotoIntake.h"
#include "editor/PhotoOrientation.h"
#include "editor/PhotoPickerView.h"
#include "editor/PictureFile.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/PicturesLocation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace scribora;
using platform::Size;
namespace fs = std::filesystem;

namespace {

// Side length in pixels of each coloured block.
constexpr int kBlock = 16;
// Six opaque colours, one per block, indexed row by row.
const QRgb kBlockColors[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff};

// 3 × 2 blocks of six distinct colours, as the user sees the picture.
QImage uprightPicture() {
    // The picture is 48 × 32. Pixel (x, y) takes colour (y / 16) × 3 + x / 16, so for example (40,
    // 20) is block 5.
    QImage image(3 * kBlock, 2 * kBlock, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, kBlockColors[(y / kBlock) * 3 + x / kBlock]);
        }
    }
    return image;
}

// Whether each block's centre shows its colour (JPEG is lossy).
bool showsBlocks(const QImage& image) {
    // A result that is turned or wrongly sized fails before any colour check.
    if (image.width() != 3 * kBlock || image.height() != 2 * kBlock) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        // Block i sits at column i mod 3 and row i / 3, and its centre is sampled; block 4, for
        // example, is sampled at (24, 24). Each channel may be off by up to 40 to allow for JPEG
        // loss.
        const QColor seen = image.pixelColor((i % 3) * kBlock + kBlock / 2, (i / 3) * kBlock + kBlock / 2);
        const QColor want(kBlockColors[i]);
        if (std::abs(seen.red() - want.red()) > 40 || std::abs(seen.green() - want.green()) > 40 ||
            std::abs(seen.blue() - want.blue()) > 40) {
            return false;
        }
    }
    return true;
}

// How a camera stores the upright picture under each EXIF orientation,
// written out pixel by pixel from the EXIF definitions.
QImage storedAs(const QImage& u, int exif) {
    const int w = u.width(), h = u.height();
    // Orientations 5 to 8 swap width and height, so a 48 × 32 picture is stored as 32 × 48.
    const bool swapped = exif >= 5;
    QImage s(swapped ? h : w, swapped ? w : h, QImage::Format_ARGB32);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Each stored pixel is read from the upright pixel it shows. For orientation 6, stored
            // (0, 0) takes upright (47, 0), the top-right corner.
            int ux = x, uy = y;
            switch (exif) {
            case 2:
                ux = w - 1 - x;
                break; // mirrored
            case 3:
                ux = w - 1 - x;
                uy = h - 1 - y;
                break; // upside down
            case 4:
                uy = h - 1 - y;
                break; // flipped
            case 5:
                ux = y;
                uy = x;
                break; // transposed
            case 6:
                ux = w - 1 - y;
                uy = x;
                break; // shown turned a quarter clockwise
            case 7:
                ux = w - 1 - y;
                uy = h - 1 - x;
                break; // transverse
            case 8:
                ux = y;
                uy = h - 1 - x;
                break; // shown turned a quarter anticlockwise
            default:
                break;
            }
            s.setPixel(x, y, u.pixel(ux, uy));
        }
    }
    return s;
}

// A JPEG with an EXIF block giving the orientation.
std::vector<std::uint8_t> jpegWithOrientation(const QImage& image, int exif) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Quality 100 keeps the block colours close enough for showsBlocks.
    writer.setQuality(100);
    writer.write(image);
    // APP1 with a big-endian TIFF of one IFD entry, 0x0112 = orientation.
    const std::uint8_t app1[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                                 'M',  'M',  0, 42, 0,   0,   0,   8,   0, 1,
                                 0x01, 0x12, 0, 3,  0,   0,   0,   1,   0, std::uint8_t(exif),
                                 0,    0,    0, 0,  0,   0};
    // The segment is placed right after the two-byte start-of-image marker.
    jpeg.insert(2, reinterpret_cast<const char*>(app1), sizeof(app1));
    return {jpeg.begin(), jpeg.end()};
}

// A PNG whose header claims side × side pixels and holds almost nothing.
std::vector<std::uint8_t> hugePngHeader(quint32 side) {
    // Starts from a valid one-pixel PNG whose header fields are then overwritten.
    QImage tiny(1, 1, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(tiny);
    // Width and height are written most significant byte first into the header's two 4-byte
    // fields, at offsets 16 and 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((side >> (24 - 8 * i)) & 0xff);
        png[20 + i] = char((side >> (24 - 8 * i)) & 0xff);
    }
    // The header's CRC-32 over its type and data, so the header itself is valid.
    quint32 crc = 0xffffffff;
    // Bytes 12 to 28 are the header's type and its 13 data bytes. 0 − (crc & 1) is all ones when
    // the low bit is set, so the reflected CRC-32 polynomial is applied only then.
    for (int i = 12; i < 29; ++i) {
        crc ^= std::uint8_t(png[i]);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
        }
    }
    crc ^= 0xffffffff;
    for (int i = 0; i < 4; ++i) {
        // The CRC is stored big-endian right after the header data, starting at byte 29.
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    }
    return {png.begin(), png.end()};
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode, so the bytes are written unchanged.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> solidPng(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return platform::Image(image).pngData();
}

class PhotoIntakeTest : public ::testing::Test {
protected:
    // Each test starts with the folders made, screen scale 1 and no image waiting in the shared
    // tool state. The destructor undoes the scale and tool changes for the tests that follow.
    PhotoIntakeTest() {
        platform::Folders::createAll();
        platform::Screen::mainScreen().setScale(1.0);
        resetTools();
    }
    ~PhotoIntakeTest() override {
        resetTools();
        platform::Screen::mainScreen().setScale(1.0);
    }
    static void resetTools() {
        ToolsManager::sharedToolsManager().setImageToAdd(std::nullopt);
        ToolsManager::sharedToolsManager().setImageFileToAdd(std::nullopt);
    }
    // Writes the bytes into the test's temporary folder and returns the full path.
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder.path() + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    void settle() {
        // Drains dispatched work first, then the environment's own pending work.
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder folder;
};

TEST_F(PhotoIntakeTest, EveryExifOrientationComesOutUprightAndUnmirrored) {
    const QImage upright = uprightPicture();
    // Covers each of the eight orientations: the pixels are stored as storedAs turns them, and the
    // EXIF block names that orientation.
    for (int exif = 1; exif <= 8; ++exif) {
        const auto path =
            file("photo" + std::to_string(exif) + ".jpg", jpegWithOrientation(storedAs(upright, exif), exif));
        const auto read = PictureFile::read(path);
        ASSERT_EQ(read.status, PictureFile::Status::Read);
        EXPECT_EQ(read.exifOrientation, exif);
        // 5 to 8 are stored turned a quarter: the size is the upright one.
        EXPECT_EQ(read.originalSize, (Size{3 * kBlock, 2 * kBlock})) << "EXIF orientation " << exif;
        EXPECT_TRUE(showsBlocks(PictureFile::readUpright(path).qimage())) << "EXIF orientation " << exif;
        // The stored pixels as read must not already show the blocks, except for orientation 1, so
        // it is readUpright that turns them.
        EXPECT_FALSE(showsBlocks(read.image.qimage()) && exif != 1) << "stored as is " << exif;
    }
    // Maps each EXIF value to the orientation enum's integer value; for example EXIF 3 maps to 1
    // and EXIF 6 maps to 3.
    const int mapping[][2] = {{1, 0}, {3, 1}, {8, 2}, {6, 3}, {2, 4}, {4, 5}, {5, 6}, {7, 7}};
    for (const auto& pair : mapping) {
        EXPECT_EQ(int(orientationFromExif(pair[0])), pair[1]);
    }
}

TEST_F(PhotoIntakeTest, PhotosAreFittedIntoAPageAtTheScreensScale) {
    // In these cases the page bound is 768 wide by 960 tall in points. 3000 × 2000 scales by 768 /
    // 3000 to 768 × 512, 1000 × 2000 scales by 960 / 2000 to 480 × 960, and 500 × 400 is not
    // enlarged.
    struct Case {
        int width, height;
        double scale;
        Size points;
    } cases[] = {{3000, 2000, 1, {768, 512}},
                 {1000, 2000, 1, {480, 960}},
                 {500, 400, 1, {500, 400}},
                 {3000, 2000, 2, {768, 512}}};
    for (const auto& c : cases) {
        const auto path = file("fit.png", solidPng(c.width, c.height));
        const auto prepared = PhotoIntake::preparePhoto(path, c.scale);
        ASSERT_EQ(prepared.result, PhotoIntake::Result::Stored);
        EXPECT_EQ(prepared.image.size(), c.points);
        // Pixel width is points times scale, for example 768 × 2 = 1536 at scale 2.
        EXPECT_EQ(prepared.image.pixelWidth(), int(c.points.width * c.scale));
    }
}

TEST_F(PhotoIntakeTest, ALargePalettePhotoKeepsItsColoursWhenFitted) {
    // A one-bit palette image whose two entries are both red, so every pixel is red whichever
    // index it holds.
    QImage red(2000, 1500, QImage::Format_Mono);
    red.setColorTable({qRgb(255, 0, 0), qRgb(255, 0, 0)});
    red.fill(0);
    const std::string path = folder.path() + "/red.png";
    ASSERT_TRUE(red.save(QString::fromStdString(path)));
    const auto prepared = PhotoIntake::preparePhoto(path, 1.0);
    ASSERT_EQ(prepared.result, PhotoIntake::Result::Stored);
    const QImage pixels = prepared.image.qimage();
    // 2000 × 1500 scaled by 768 / 2000 gives 768 × 576, and the centre must still be red after
    // conversion from the palette.
    EXPECT_EQ(pixels.size(), QSize(768, 576));
    EXPECT_EQ(pixels.pixel(pixels.width() / 2, pixels.height() / 2), qRgb(255, 0, 0));
}

TEST_F(PhotoIntakeTest, AStoredPhotoWaitsInTheToolStateWithItsMessage) {
    editor_test::NotificationRecorder recorder({"BlockScreen", "UnblockScreen", "ShowNotification"});
    const auto path = file("photo.png", solidPng(1000, 2000));
    // settle lets the intake finish storing the file and setting the tool state.
    PhotoIntake::intakePhoto(path);
    settle();
    auto& tools = ToolsManager::sharedToolsManager();
    ASSERT_TRUE(tools.imageFileToAdd());
    ASSERT_TRUE(tools.imageToAdd());
    // 1000 × 2000 is fitted to 480 × 960 points.
    EXPECT_EQ(tools.imageToAdd()->size(), (Size{480, 960}));
    EXPECT_TRUE(fs::exists(FilesUtils::getLibraryFolder() + "/" + *tools.imageFileToAdd()));
    // The screen is blocked once and unblocked once around the work, and one message is shown.
    EXPECT_EQ(recorder.count("BlockScreen"), 1u);
    EXPECT_EQ(recorder.count("UnblockScreen"), 1u);
    EXPECT_EQ(recorder.count("ShowNotification"), 1u);
}

TEST_F(PhotoIntakeTest, FailuresAreReportedAndArmNothing) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        PhotoIntake::Result result;
    } cases[] = {{"notes.txt", {'h', 'e', 'l', 'l', 'o'}, PhotoIntake::Result::NotAPicture},
                 {"fake.png", {0x89, 'P', 'N', 'G', 1, 2, 3}, PhotoIntake::Result::NotAPicture},
                 {"bomb.png", hugePngHeader(30000), PhotoIntake::Result::TooLarge},
                 // 2^32 pixels: a count that overflows 32 bits is still too large.
                 {"wrap.png", hugePngHeader(65536), PhotoIntake::Result::TooLarge}};
    for (const auto& c : cases) {
        const auto path = file(c.name, c.bytes);
        // processPhoto gives the result directly. intakePhoto must then report it once and leave
        // nothing waiting.
        EXPECT_EQ(PhotoIntake::processPhoto(path, 1).result, c.result) << c.name;
        editor_test::NotificationRecorder recorder({"ShowNotification"});
        PhotoIntake::intakePhoto(path);
        settle();
        EXPECT_FALSE(ToolsManager::sharedToolsManager().imageFileToAdd()) << c.name;
        EXPECT_EQ(recorder.count("ShowNotification"), 1u);
    }
    // A path with no file gives Unreadable, which is separate from NotAPicture.
    EXPECT_EQ(PhotoIntake::processPhoto(folder.path() + "/missing.png", 1).result,
              PhotoIntake::Result::Unreadable);

    // A Library folder that cannot take the file: reported, nothing waits.
    const std::string library = FilesUtils::getLibraryFolder();
    const std::string aside = library + ".aside";
    // A plain file where the Library folder was makes storing fail. The folder is put back before
    // the assertions, so a failing check cannot leave it moved.
    fs::rename(library, aside);
    writeFile(library, {'x'});
    const auto result = PhotoIntake::processPhoto(file("ok.png", solidPng(10, 10)), 1);
    fs::remove(library);
    fs::rename(aside, library);
    EXPECT_EQ(result.result, PhotoIntake::Result::StoreFailed);
    // When storing fails, no file name is returned.
    EXPECT_FALSE(result.fileName);
}

class PhotoPickerTest : public PhotoIntakeTest {
protected:
    // Sets up two folders (one hidden), pictures with lower- and upper-case extensions, a text
    // file, a hidden picture and one picture inside the album.
    PhotoPickerTest() {
        fs::create_directories(folder.path() + "/Trips");
        fs::create_directories(folder.path() + "/.cache");
        writeFile(folder.path() + "/b.png", solidPng(300, 200));
        writeFile(folder.path() + "/a.JPG",
                  platform::Image(QImage(20, 20, QImage::Format_RGB32)).jpegData(0.8));
        writeFile(folder.path() + "/readme.txt", {'x'});
        writeFile(folder.path() + "/.hidden.png", solidPng(5, 5));
        writeFile(folder.path() + "/Trips/sea.png", solidPng(100, 100));
        window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    }
    // Touches down and up at (37, 37) inside the tile, then settles so that the tap's work is
    // done.
    void tapTile(std::size_t index) {
        const auto tile = picker->tiles().at(index);
        const auto center = tile->convertPointToView({37, 37}, nullptr);
        window->beginTouch(1, center);
        window->endTouch(1, center);
        settle();
    }
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PhotoPickerView> picker;
};

// Collects each path handed to picked, for use as the picker's callback.
struct PickTarget {
    void picked(const std::string& path) { paths.push_back(path); }
    std::vector<std::string> paths;
};

TEST_F(PhotoPickerTest, ListsAlbumsThenPhotosAndHandsOverTheTappedPhoto) {
    const auto entries = PhotoPickerView::listFolder(folder.path());
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    // Albums come first, then pictures. Hidden entries and the text file are left out, and the
    // upper-case .JPG extension is accepted.
    EXPECT_EQ(names, (std::vector<std::string>{"Trips", "a.JPG", "b.png"}));

    // The XDG variable names the pictures folder. It is removed again afterwards so that other
    // tests see the default.
    setenv("XDG_PICTURES_DIR", folder.path().c_str(), 1);
    EXPECT_EQ(platform::picturesLocation(), folder.path());
    unsetenv("XDG_PICTURES_DIR");

    picker = platform::View::create<PhotoPickerView>(platform::Rect(0, 0, 320, 480), folder.path());
    window->addSubview(picker);
    auto target = std::make_shared<PickTarget>();
    // The callback is bound to the target object and its member function.
    picker->setPhotoPicked({target, &PickTarget::picked});
    settle();
    ASSERT_EQ(picker->tiles().size(), 3u);
    // Thumbnails arrive from the background.
    EXPECT_FALSE(picker->tiles()[2]->imageForState(platform::ControlStateNormal).isNull());

    tapTile(0); // the album
    EXPECT_EQ(picker->currentFolder(), folder.path() + "/Trips");
    EXPECT_FALSE(picker->backButton()->isHidden());
    ASSERT_EQ(picker->tiles().size(), 1u);
    tapTile(0);
    // Tapping a photo tile hands that photo's full path to the callback.
    EXPECT_EQ(target->paths, (std::vector<std::string>{folder.path() + "/Trips/sea.png"}));

    picker->back();
    EXPECT_EQ(picker->currentFolder(), folder.path());
    // Nothing above the pictures folder is shown.
    picker->openFolder(folder.path() + "/..");
    EXPECT_EQ(picker->currentFolder(), folder.path());
}

// With nothing to pick, the picker says where it looked.
TEST_F(PhotoPickerTest, AnEmptyFolderSaysWhichFolderItReads) {
    testing_support::TemporaryFolder empty;
    fs::create_directories(empty.path() + "/Nothing");
    writeFile(empty.path() + "/notes.txt", {'x'});
    picker = platform::View::create<PhotoPickerView>(platform::Rect(0, 0, 320, 480), empty.path());
    window->addSubview(picker);
    settle();
    ASSERT_EQ(picker->tiles().size(), 1u); // the album
    // The label stays hidden while the album tile is shown. It appears with the folder's path once
    // the empty album is opened.
    EXPECT_TRUE(picker->emptyLabel()->isHidden());
    tapTile(0);
    EXPECT_FALSE(picker->emptyLabel()->isHidden());
    EXPECT_EQ(picker->emptyLabel()->text(), "No Photos in " + empty.path() + "/Nothing");
}

TEST_F(PhotoPickerTest, APalettePhotoGetsAThumbnailOfItsOwnColours) {
    testing_support::TemporaryFolder palette;
    // The same all-red one-bit palette as in the fitting test, used here as a thumbnail source.
    QImage red(300, 200, QImage::Format_Mono);
    red.setColorTable({qRgb(255, 0, 0), qRgb(255, 0, 0)});
    red.fill(0);
    ASSERT_TRUE(red.save(QString::fromStdString(palette.path() + "/red.png")));
    picker = platform::View::create<PhotoPickerView>(platform::Rect(0, 0, 320, 480), palette.path());
    window->addSubview(picker);
    settle();
    ASSERT_EQ(picker->tiles().size(), 1u);
    const QImage thumbnail = picker->tiles()[0]->imageForState(platform::ControlStateNormal).qimage();
    ASSERT_FALSE(thumbnail.isNull());
    // The thumbnail's centre must come out red.
    EXPECT_EQ(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2), qRgb(255, 0, 0));
}

} // namespace
