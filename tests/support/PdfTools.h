#pragma once
// Poppler's command-line tools, as real readers of the documents we write.

#include <QImage>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// What a tool (pdfinfo, pdftotext, pdfimages…) writes to its standard
// output; nullopt when it could not run or failed. Its error output goes to
// `errors` when given.
std::optional<std::string> runPdfTool(const QString& tool, const QStringList& arguments,
                                      std::string* errors = nullptr);

// The document's pages as pdftoppm draws them at `dpi` (72: a pixel a
// point), in RGB32; empty when it failed. Its complaints about the
// document go to `errors` when given.
std::vector<QImage> rasterisePdf(const std::string& pdfPath, int dpi = 72, std::string* errors = nullptr);

} // namespace testing_support
