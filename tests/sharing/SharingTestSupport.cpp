/*
 * Provides helpers for the sharing tests. A temporary folder stands in for the pictures folder
 * through XDG_PICTURES_DIR, and the mail settings are aimed at a local SMTP server. Share items
 * can be built from a plain image, from a generated PDF, or from a zip of page JPEGs written to
 * disk. The remaining functions read files and inspect results, checking the JPEG start marker and
 * reading the page count and orientation from pdfinfo output.
 */
#include "tests/sharing/SharingTestSupport.h"

#include "platform/archive/ZipWriter.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/PdfContext.h"
#include "tests/support/PdfTools.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace sharing_test {

namespace fs = std::filesystem;
using namespace scribora;

// XDG_PICTURES_DIR is overwritten for the lifetime of the object and unset when it is destroyed.
PicturesFolderOverride::PicturesFolderOverride() {
    ::setenv("XDG_PICTURES_DIR", folder_.path().c_str(), 1);
}

PicturesFolderOverride::~PicturesFolderOverride() {
    ::unsetenv("XDG_PICTURES_DIR");
}

// The error-code overload does not throw, so a missing album gives an empty list. The names are
// sorted so that comparisons do not depend on directory order.
std::vector<std::string> PicturesFolderOverride::files() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(album(), ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void useLoopbackMail(const testing_support::SmtpTestServer& server) {
    platform::Settings::shared().setValues({{"smtpHost", "127.0.0.1"},
                                            {"smtpPort", std::to_string(server.port())},
                                            {"smtpSecurity", "none"},
                                            {"smtpUser", "writer"},
                                            {"smtpPassword", "s3cret-pass"},
                                            {"smtpFrom", "notes@example.org"}});
}

// QColor::fromRgb ignores the top byte of rgb, so the fill is always opaque.
platform::Image solidImage(int width, int height, unsigned rgb) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgb(rgb));
    return platform::Image(image);
}

std::shared_ptr<ShareItem> imageItem(const std::string& name) {
    auto item = std::make_shared<ShareItem>();
    // 384 by 480 is half the 768 by 960 page size used by pdfItem.
    item->setImageToShare(solidImage(384, 480, 0xcc2020));
    item->setUserInfo(name);
    return item;
}

std::shared_ptr<ShareItem> pdfItem(const std::string& folder, int pages, const std::string& name) {
    const auto path = folder + "/" + name;
    {
        // The inner scope closes and destroys the PdfContext before the item is given the file's
        // path.
        platform::PdfContext pdf(path, {768, 960});
        for (int i = 0; i < pages; ++i) {
            pdf.beginPage();
            pdf.fillRect({100, 100, 300, 200}, platform::Color::fromRGBA(0, 0, 1));
            pdf.endPage();
        }
        pdf.close();
    }
    auto item = std::make_shared<ShareItem>();
    item->setPdfToShare(path);
    item->setUserInfo(name);
    return item;
}

std::shared_ptr<ShareItem> zipItem(const std::string& folder, int pages) {
    fs::create_directories(folder + "/Pages");
    std::vector<std::string> files;
    // The same fixed name is used for the zip file and the item's userInfo.
    const auto zipName = std::string("Trip 2026-12-14 - 9-00.zip");
    auto zip = platform::ZipWriter::create(folder + "/" + zipName);
    zip->addDirectory("Pages/");
    for (int i = 0; i < pages; ++i) {
        // Each page is written to disk, then added to the zip from that file, and its path is kept
        // for setFilesToShare.
        const auto path = folder + "/Pages/Page " + std::to_string(i) + ".jpg";
        platform::writeFileAtomically(path, solidImage(200, 250, 0x102030 * (i + 1)).jpegData(1.0));
        zip->addFileFromDisk("Pages/Page " + std::to_string(i) + ".jpg", path);
        files.push_back(path);
    }
    zip->close();
    auto item = std::make_shared<ShareItem>();
    item->setZipToShare(folder + "/" + zipName);
    item->setFilesToShare(files);
    item->setUserInfo(zipName);
    return item;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    return platform::readWholeFile(path).value_or(std::vector<std::uint8_t>());
}

// JPEG data begins with the bytes FF D8 FF. Anything of four bytes or fewer counts as not JPEG.
bool isJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// Returns -1 if pdfinfo fails or prints no Pages line. portrait is written only when it is
// non-null and a Page size line matches, for example 612 x 792 gives true.
int pdfPageCount(const std::string& path, bool* portrait) {
    const auto info = testing_support::runPdfTool("pdfinfo", {QString::fromStdString(path)});
    if (!info) {
        return -1;
    }
    const std::string& text = *info;
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(R"(Pages:\s+(\d+))"))) {
        return -1;
    }
    std::smatch size;
    // Width must be strictly less than height, so a square page reads as not portrait.
    if (portrait && std::regex_search(text, size, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+))"))) {
        *portrait = std::stod(size[1]) < std::stod(size[2]);
    }
    return std::stoi(match[1]);
}

} // namespace sharing_test
