/*
 * Runs Poppler's command-line tools as child processes and returns what they print. rasterisePdf
 * drives pdftoppm through runPdfTool into a scratch folder, then reads the pages back as images.
 */
#include "tests/support/PdfTools.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QProcess>

namespace testing_support {

std::optional<std::string> runPdfTool(const QString& tool, const QStringList& arguments,
                                      std::string* errors) {
    QProcess process;
    process.start(tool, arguments);
    // Waits at most 60 seconds; a tool still running after that counts as failed below.
    const bool finished = process.waitForFinished(60000);
    if (errors)
        *errors = process.readAllStandardError().toStdString();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

std::vector<QImage> rasterisePdf(const std::string& pdfPath, int dpi, std::string* errors) {
    TemporaryFolder folder;
    const QString out = QString::fromStdString(folder.path());
    if (!runPdfTool("pdftoppm",
                    {"-png", "-r", QString::number(dpi), QString::fromStdString(pdfPath), out + "/page"},
                    errors))
        return {};
    // Name order is page order given that padding: page-02 sorts before page-10. Each page becomes
    // RGB32, so tests compare pixels of a single format.
    std::vector<QImage> pages;
    // pdftoppm numbers the pages with as many digits as the last one needs.
    for (const auto& name : QDir(out).entryList({"page-*.png"}, QDir::Files, QDir::Name))
        pages.push_back(QImage(out + "/" + name).convertToFormat(QImage::Format_RGB32));
    return pages;
}

} // namespace testing_support
