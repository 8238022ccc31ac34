// The bundle the generator drew at build time: the 22 pack archives with
// their folder and file naming, the downloadable packs and their catalogue,
// the splash images, the brush textures and the interface images.
#include "platform/archive/ZipArchive.h"
#include "resources/generator/InterfaceImages.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <plist/plist.h>
#include <regex>
#include <set>

namespace {

// Built once, on first use, from the build folder.
const std::string& bundle() {
    static const std::string path = testing_support::buildDir() + "/bundle";
    return path;
}

// Fifteen categories. Their "NN_" prefix is cut off with substr(3) to give the catalogue's
// Category ID, so "08_Ruled Paper" becomes "Ruled Paper".
const std::vector<std::string> categoryFolders = {
    "01_Basic",         "02_Education",    "03_Lifestyle",   "04_Business",    "05_Sports",
    "06_Games",         "07_Music",        "08_Ruled Paper", "09_Graph Paper", "10_Photo Frames",
    "11_Business Plus", "12_Sports Coach", "13_Paper Games", "14_Music Pro",   "15_Music Extra",
};
// The first 7 categories ship their papers in the bundle. The other 8 are downloadable, matching
// the 8 catalogue entries.
constexpr std::size_t bundledFullPacks = 7;

// The 22 archives in the order they are unpacked on the first start.
std::vector<std::string> bundleArchives() {
    // 7 full packs plus 15 thumbnail archives give 22, with the full packs first.
    std::vector<std::string> names(categoryFolders.begin(), categoryFolders.begin() + bundledFullPacks);
    for (const auto& folder : categoryFolders)
        names.push_back(folder + "_thumbs");
    return names;
}

// A failed open or inflate is recorded as a test failure. A failed open returns no entries, so
// callers go on with an empty pack. Any entry the archive refuses also fails the test.
std::vector<platform::ZipEntry> entriesOf(const std::string& path) {
    std::string error;
    auto archive = platform::ZipArchive::openFile(path, &error);
    EXPECT_TRUE(archive) << path << ": " << error;
    if (!archive)
        return {};
    auto result = archive->inflate();
    EXPECT_TRUE(result.ok) << path << ": " << result.error;
    EXPECT_TRUE(result.refused.empty()) << path;
    return result.entries;
}

QByteArray bytesOf(const platform::ZipEntry& entry) {
    // Dereferences fileData, so callers pass only file entries; readPack skips folder entries
    // before it gets here.
    const auto& data = *entry.fileData;
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

// The size from the image's header, without decoding its pixels.
QSize sizeOf(const QByteArray& bytes) {
    // The buffer only needs to be readable. QImageReader::size reads the size from the header
    // without decoding.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QColor meanColour(const QImage& image) {
    // 24 x 30 keeps the 4:5 shape of both 768 x 960 papers and 192 x 240 thumbnails, so a paper
    // and its thumbnail shrink alike before they are averaged.
    QImage small = image.convertToFormat(QImage::Format_RGB32)
                       .scaled(24, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            QColor c = small.pixelColor(x, y);
            r += c.red(), g += c.green(), b += c.blue();
        }
    // 24 * 30 = 720 samples per mean.
    double n = small.width() * small.height();
    return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

bool isUniform(const QImage& image) {
    // Every pixel is compared with the top-left one, so a single differing pixel makes the image
    // non-uniform.
    QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Papers are "NN_Name.png"; the name itself never holds "_", so the title is
// the second piece of the file name split at "_".
const std::regex paperName(R"((\d\d)_([^_/@]+)(@2x)?\.png)");
const std::regex thumbName(R"((\d\d)_([^_/@]+)_thumb(@2x)?\.png)");

// One archive: its leading folder entry, for example "01_Basic/", and its files keyed by name
// without that prefix.
struct Pack {
    std::string folderEntry;
    std::map<std::string, QByteArray> files; // file name inside the folder -> encoded image
};

Pack readPack(const std::string& path) {
    Pack pack;
    auto entries = entriesOf(path);
    if (entries.empty())
        return pack;
    // The folder entry's path, with its trailing slash, is the prefix that every later entry must
    // carry.
    EXPECT_TRUE(entries.front().isFolder()) << path << ": the folder entry must come first";
    pack.folderEntry = entries.front().path;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        EXPECT_FALSE(entry.isFolder()) << entry.path;
        if (entry.isFolder())
            continue;
        // rfind(prefix, 0) == 0 is a starts-with test.
        EXPECT_EQ(entry.path.rfind(pack.folderEntry, 0), 0u) << entry.path << " outside " << pack.folderEntry;
        std::string name = entry.path.substr(pack.folderEntry.size());
        // Files sit directly in the folder, with no nested folders.
        EXPECT_EQ(name.find('/'), std::string::npos) << entry.path;
        pack.files[name] = bytesOf(entry);
    }
    return pack;
}

// The archive holding a category's papers: in the bundle for the bundled
// categories, in the packs folder for the downloadable ones.
std::string fullPackPath(std::size_t category) {
    // Downloadable archives are not named after their folder. They are found by scanning packs/
    // for one whose first entry is the folder. If none matches, the test fails and an empty path
    // is returned.
    const std::string& folder = categoryFolders[category];
    if (category < bundledFullPacks)
        return bundle() + "/" + folder + ".zip";
    for (const auto& item : std::filesystem::directory_iterator(bundle() + "/packs")) {
        auto archive = platform::ZipArchive::openFile(item.path().string());
        if (archive && !archive->entryNames().empty() && archive->entryNames().front() == folder + "/")
            return item.path().string();
    }
    ADD_FAILURE() << "no pack for " << folder;
    return {};
}

} // namespace

// The set must match exactly, so both a missing archive and an extra one fail.
TEST(GeneratedBundleTest, HoldsTheTwentyTwoArchivesAndNoOthers) {
    std::set<std::string> expected;
    for (const auto& name : bundleArchives())
        expected.insert(name + ".zip");
    // Guards the list itself: 22 distinct names.
    ASSERT_EQ(expected.size(), 22u);
    std::set<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(bundle()))
        if (item.path().extension() == ".zip")
            found.insert(item.path().filename().string());
    EXPECT_EQ(found, expected);
}

TEST(GeneratedBundleTest, PacksFollowTheFolderAndFileNaming) {
    for (std::size_t c = 0; c < categoryFolders.size(); ++c) {
        const std::string& folder = categoryFolders[c];
        SCOPED_TRACE(folder);
        Pack thumbs = readPack(bundle() + "/" + folder + "_thumbs.zip");
        EXPECT_EQ(thumbs.folderEntry, folder + "/");
        std::set<std::string> titles;
        for (const auto& [name, image] : thumbs.files) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(name, m, thumbName)) << name;
            // Thumbnails are 192 x 240, and the @2x ones 384 x 480. Each 1x thumbnail must have
            // its @2x sibling.
            bool retina = m[3].matched;
            EXPECT_EQ(sizeOf(image), retina ? QSize(384, 480) : QSize(192, 240)) << name;
            if (!retina) {
                // Titles are "NN_Name", taken from the 1x files only, so each paper counts once.
                titles.insert(m[1].str() + "_" + m[2].str());
                EXPECT_TRUE(thumbs.files.count(m[1].str() + "_" + m[2].str() + "_thumb@2x.png")) << name;
            }
        }
        EXPECT_GE(titles.size(), 5u) << "several papers in every category";

        // Bundled categories ship their papers; the others are downloaded.
        std::string full = c < bundledFullPacks ? bundle() + "/" + folder + ".zip" : std::string();
        if (full.empty())
            continue;
        Pack papers = readPack(full);
        EXPECT_EQ(papers.folderEntry, folder + "/");
        std::set<std::string> paperTitles;
        for (const auto& [name, image] : papers.files) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(name, m, paperName)) << name << " is not a paper";
            // Papers are 768 x 960, and the @2x ones 1536 x 1920.
            EXPECT_EQ(sizeOf(image), m[3].matched ? QSize(1536, 1920) : QSize(768, 960)) << name;
            if (!m[3].matched)
                paperTitles.insert(m[1].str() + "_" + m[2].str());
        }
        // Equality of the two sets checks both directions at once.
        EXPECT_EQ(paperTitles, titles) << "every paper has its thumbnail and no thumbnail lacks a paper";
    }
}

TEST(GeneratedBundleTest, CatalogueListsTheDownloadablePacks) {
    QFile file(QString::fromStdString(bundle() + "/InAppsList.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    plist_t root = nullptr;
    // root starts as null, so a failed parse is caught by the next assertion.
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(plist_get_node_type(root), PLIST_ARRAY);
    // Eight entries, one for each downloadable category, in the same order as categoryFolders from
    // index 7.
    ASSERT_EQ(plist_array_get_size(root), 8u);

    // Returns an empty text, and records a failure, when the key is missing or is not a string.
    // The copy libplist hands back is released with free.
    auto text = [](plist_t dict, const char* key) {
        plist_t node = plist_dict_get_item(dict, key);
        EXPECT_TRUE(node && plist_get_node_type(node) == PLIST_STRING) << key;
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return std::string();
        char* value = nullptr;
        plist_get_string_val(node, &value);
        std::string s(value);
        free(value);
        return s;
    };
    std::set<std::string> productIDs;
    for (uint32_t i = 0; i < 8; ++i) {
        plist_t item = plist_array_get_item(root, i);
        ASSERT_EQ(plist_get_node_type(item), PLIST_DICT);
        // Entry i belongs to categoryFolders[7 + i]; for i = 0 that is "08_Ruled Paper".
        const std::string& folder = categoryFolders[bundledFullPacks + i];
        SCOPED_TRACE(folder);
        EXPECT_EQ(text(item, "Category ID"), folder.substr(3));
        EXPECT_FALSE(text(item, "Product Title").empty());
        EXPECT_FALSE(text(item, "Product Description").empty());
        productIDs.insert(text(item, "Product ID"));

        // The address is relative to the pack host, by default the packs folder.
        std::string url = text(item, "Download URL");
        ASSERT_FALSE(url.empty());
        // Neither a scheme nor spaces are allowed, so the address is a plain relative path, and it
        // is read here from the packs folder.
        EXPECT_EQ(url.find(':'), std::string::npos) << url;
        EXPECT_EQ(url.find(' '), std::string::npos) << url;
        Pack pack = readPack(bundle() + "/packs/" + url);
        EXPECT_EQ(pack.folderEntry, folder + "/");
        Pack thumbs = readPack(bundle() + "/" + folder + "_thumbs.zip");
        std::size_t papers = 0;
        for (const auto& [name, image] : pack.files) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(name, m, paperName)) << name;
            EXPECT_EQ(sizeOf(image), m[3].matched ? QSize(1536, 1920) : QSize(768, 960)) << name;
            if (!m[3].matched) {
                ++papers;
                // Each 1x paper must have its 1x thumbnail in the bundled thumbnail archive.
                EXPECT_TRUE(thumbs.files.count(m[1].str() + "_" + m[2].str() + "_thumb.png")) << name;
            }
        }
        // The thumbnail archive holds a 1x and an @2x file for each paper. With the check above, 6
        // papers must mean exactly 12 thumbnail files, so no thumbnail lacks its paper.
        EXPECT_EQ(papers * 2, thumbs.files.size()) << "one paper for each thumbnail";
    }
    // All 8 identifiers must be distinct.
    EXPECT_EQ(productIDs.size(), 8u) << "product identifiers name the downloaded archives, so they differ";
    plist_free(root);
}

// All 15 categories are covered, with fullPackPath finding bundled and downloadable papers alike.
TEST(GeneratedBundleTest, ThumbnailsShowTheirOwnPaper) {
    // A thumbnail of another paper, or a blank one, gives itself away by its
    // overall colour; a paper other than the plain one has something drawn.
    for (std::size_t c = 0; c < categoryFolders.size(); ++c) {
        const std::string& folder = categoryFolders[c];
        Pack papers = readPack(fullPackPath(c));
        Pack thumbs = readPack(bundle() + "/" + folder + "_thumbs.zip");
        for (const auto& [name, bytes] : papers.files) {
            if (name.find("@2x") != std::string::npos)
                continue;
            // Cutting off ".png" gives the base, so "01_Plain.png" becomes "01_Plain".
            std::string base = name.substr(0, name.size() - 4);
            SCOPED_TRACE(folder + "/" + base);
            QImage paper = QImage::fromData(bytes);
            QImage thumb = QImage::fromData(thumbs.files[base + "_thumb.png"]);
            ASSERT_FALSE(thumb.isNull());
            QColor a = meanColour(paper), b = meanColour(thumb);
            // The channel differences of the mean colours are summed. A paper and its thumbnail
            // may differ by up to 24, a paper and its own @2x by up to 12.
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue()),
                      24);
            QColor r = meanColour(QImage::fromData(papers.files[base + "@2x.png"]));
            EXPECT_LE(std::abs(a.red() - r.red()) + std::abs(a.green() - r.green()) +
                          std::abs(a.blue() - r.blue()),
                      12);
            // Only "01_Plain" may be one flat colour.
            if (base != "01_Plain") {
                EXPECT_FALSE(isUniform(paper)) << "nothing drawn";
            }
        }
    }
}

TEST(GeneratedBundleTest, SplashImagesAndBrushesHaveTheirSizes) {
    struct Case {
        const char* file;
        QSize size;
    };
    const Case cases[] = {
        {"wood_bg.jpg", {768, 1024}},      {"wood_bg@2x.jpg", {1536, 2048}}, {"logoSplash.png", {440, 300}},
        {"logoSplash@2x.png", {880, 600}}, {"pen_dot2.png", {64, 64}},       {"Particle.png", {64, 64}},
    };
    for (const auto& c : cases) {
        QImage image(QString::fromStdString(bundle() + "/" + c.file));
        EXPECT_EQ(image.size(), c.size) << c.file;
    }
    // The logo lies on a transparent ground so the wood shows around it.
    QImage logo(QString::fromStdString(bundle() + "/logoSplash.png"));
    // The corner must be fully transparent and the point at half the width, 80 rows down, fully
    // opaque.
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(logo.width() / 2, 80)), 255);
}

TEST(GeneratedBundleTest, BrushesAreRoundWhiteDotsFadingOutward) {
    for (const char* file : {"pen_dot2.png", "Particle.png"}) {
        SCOPED_TRACE(file);
        QImage image =
            QImage(QString::fromStdString(bundle() + "/" + file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // half is the centre column and row; for the 64-pixel brushes it is 32.
        int n = image.width(), half = n / 2;
        // White, so the shader's colour alone tints the stamp.
        EXPECT_EQ(qRed(image.pixel(half, half)), 255);
        EXPECT_GE(qAlpha(image.pixel(half, half)), 250);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // The middle of the left edge must be fully transparent.
        EXPECT_EQ(qAlpha(image.pixel(0, half)), 0) << "nothing reaches the edge, or stamps show squares";
        // Starting at 256 lets the centre pass. Moving right from the centre, alpha must never
        // rise.
        int previous = 256;
        for (int x = half; x < n; ++x) {
            int alpha = qAlpha(image.pixel(x, half));
            EXPECT_LE(alpha, previous) << "x " << x;
            previous = alpha;
        }
        // Round: the same alpha at the same distance in every direction.
        EXPECT_NEAR(qAlpha(image.pixel(half + 20, half)), qAlpha(image.pixel(half, half + 20)), 2);
        EXPECT_NEAR(qAlpha(image.pixel(half - 21, half)), qAlpha(image.pixel(half, half - 21)), 2);
    }
    // The marker's dot keeps a solid core; the pen's particle is soft throughout.
    QImage marker(QString::fromStdString(bundle() + "/pen_dot2.png"));
    QImage particle(QString::fromStdString(bundle() + "/Particle.png"));
    // Fourteen pixels right of the centre, which is fixed at 32 because both brushes are checked
    // above to be 64 pixels wide, the marker's dot is still at least 250 and the particle below
    // 200.
    EXPECT_GE(qAlpha(marker.pixel(32 + 14, 32)), 250);
    EXPECT_LT(qAlpha(particle.pixel(32 + 14, 32)), 200);
}

namespace {

using scribora::generator::InterfaceImage;
using scribora::generator::InterfaceImages;

// Converting to ARGB32 makes qAlpha and pixel() read the same way whatever format the file was
// stored in.
QImage bundleImage(const std::string& name) {
    return QImage(QString::fromStdString(bundle() + "/" + name)).convertToFormat(QImage::Format_ARGB32);
}

// Mean difference per channel between the 1x image and the @2x one halved.
double retinaMismatch(const QImage& image, const QImage& retina) {
    // The @2x image is scaled down to the 1x size. The sum over four channels is divided by 4 *
    // width * height, which gives a mean per channel from 0 to 255; the caller allows less than
    // 10.
    QImage halved = retina.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb a = image.pixel(x, y), b = halved.pixel(x, y);
            sum += std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b)) +
                   std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (4.0 * image.width() * image.height());
}

// The columns (Qt::Vertical: the rows) from `from` to `to` (excluded) are
// copies of one another.
bool linesAlike(const QImage& image, int from, int to, Qt::Orientation lines) {
    // Qt::Horizontal compares columns, each as tall as the image. Each line from from+1 to to-1
    // must equal line from; for a 40-wide image with caps of 10, columns 11 to 29 must equal
    // column 10.
    bool columns = lines == Qt::Horizontal;
    int length = columns ? image.height() : image.width();
    for (int i = from + 1; i < to; ++i)
        for (int k = 0; k < length; ++k) {
            QRgb here = columns ? image.pixel(i, k) : image.pixel(k, i);
            QRgb first = columns ? image.pixel(from, k) : image.pixel(k, from);
            if (here != first)
                return false;
        }
    return true;
}

} // namespace

TEST(GeneratedBundleTest, InterfaceImagesHaveTheirSizesAtBothScales) {
    std::set<std::string_view> names;
    for (const InterfaceImage& entry : InterfaceImages::all()) {
        std::string name(entry.name);
        SCOPED_TRACE(name);
        // A name listed twice fails insert, which returns false.
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice";
        QImage image = bundleImage(name);
        QImage retina = bundleImage(InterfaceImages::retinaName(name));
        ASSERT_EQ(image.size(), QSize(entry.width, entry.height));
        // The @2x image must be exactly twice the size on both sides.
        ASSERT_EQ(retina.size(), QSize(entry.width * 2, entry.height * 2));

        // Something is drawn, and not one flat colour.
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += qAlpha(image.pixel(x, y)) > 0;
        // At least one pixel in twenty must have some alpha; for a 40 x 40 image that is 80
        // pixels.
        EXPECT_GE(covered, image.width() * image.height() / 20) << "nearly blank";
        EXPECT_FALSE(isUniform(image));
        // The @2x image is the same picture with twice the pixels.
        EXPECT_LT(retinaMismatch(image, retina), 10.0);
    }
    // Names the screens load, from each family.
    for (const char* name : {"1_paper.png", "3_papers_locked.png", "normal_btn.png", "settings_btn_over.png",
                             "pen_white.png", "medium.png", "custom_popover_bg.png", "evetnote.png"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(GeneratedBundleTest, StretchableImagesArePlainBetweenTheirCaps) {
    for (const InterfaceImage& entry : InterfaceImages::all()) {
        const auto& caps = entry.caps;
        // An image with all caps at zero is not stretchable and is skipped.
        if (caps.left + caps.right + caps.top + caps.bottom == 0)
            continue;
        for (int scale : {1, 2}) {
            std::string name = scale == 1 ? std::string(entry.name) : InterfaceImages::retinaName(entry.name);
            SCOPED_TRACE(name);
            QImage image = bundleImage(name);
            ASSERT_FALSE(image.isNull());
            if (caps.left + caps.right > 0) {
                // Caps double at scale 2. The two caps must leave at least one middle column (or
                // row, below).
                ASSERT_LT((caps.left + caps.right) * scale, image.width());
                EXPECT_TRUE(
                    linesAlike(image, caps.left * scale, image.width() - caps.right * scale, Qt::Horizontal));
            }
            if (caps.top + caps.bottom > 0) {
                ASSERT_LT((caps.top + caps.bottom) * scale, image.height());
                EXPECT_TRUE(
                    linesAlike(image, caps.top * scale, image.height() - caps.bottom * scale, Qt::Vertical));
            }
        }
    }
}

// The help pages describe what the app does: the bar's first tap on a tool
// drops its panel; in edit mode a notebook with a passcode shows a padlock
// where others show the gear; the sharing rows by the names they show.
TEST(GeneratedBundleTest, HelpPagesSayWhatTheAppDoes) {
    for (const char* name : {"help_portrait.html", "help_ladnscape.html"}) {
        SCOPED_TRACE(name);
        QFile file(QString::fromStdString(bundle() + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Sentences run over lines in the source.
        const std::string text = file.readAll().simplified().toStdString();
        EXPECT_NE(text.find("a tap on one drops its colours and sizes"), std::string::npos);
        // An EXPECT_EQ against npos means the phrase must be absent.
        EXPECT_EQ(text.find("again for its colours"), std::string::npos);
        EXPECT_EQ(text.find("the padlock for its passcode"), std::string::npos);
        EXPECT_NE(
            text.find("use the gear to change a notebook's title, paper and passcode (a notebook with a "
                      "passcode shows a padlock there instead"),
            std::string::npos);
        for (const char* row : {"<b>Email</b>",
                                "<b>Photos</b> saves the images into the Scribora folder of your "
                                "pictures folder",
                                "<b>iTunes</b> puts the file into Scribora's own Documents folder",
                                "<b>DropBox</b>", "<b>Evernote</b>"}) {
            EXPECT_NE(text.find(row), std::string::npos) << row;
        }
        // The old wording must be gone, while the iTunes row above names Scribora's own Documents
        // folder.
        EXPECT_EQ(text.find("to the Documents folder"), std::string::npos);
    }
}
