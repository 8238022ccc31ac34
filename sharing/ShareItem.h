#pragma once
// The payload of one sharing or printing run: what the renderer made (a page
// image in memory, a PDF file or a zip of page JPEGs), the name destinations
// attach, store or upload it under, and the notebook and page it came from.
//
// At most one of imageToShare, pdfToShare and zipToShare is set. An item
// with none of them (hasOutput() false) comes from a run whose output could
// not be made completely; destinations report it as a failure.

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class Note;
class Page;

class ShareItem {
public:
    bool hasOutput() const { return imageToShare_ || pdfToShare_ || zipToShare_; }

    // The rendered page with its paper; no file is written for it.
    const std::optional<platform::Image>& imageToShare() const { return imageToShare_; }
    void setImageToShare(std::optional<platform::Image> image) { imageToShare_ = std::move(image); }
    // Full path of the PDF in the temporary folder.
    const std::optional<std::string>& pdfToShare() const { return pdfToShare_; }
    void setPdfToShare(std::optional<std::string> path) { pdfToShare_ = std::move(path); }
    // Full path of the zip archive in the temporary folder.
    const std::optional<std::string>& zipToShare() const { return zipToShare_; }
    void setZipToShare(std::optional<std::string> path) { zipToShare_ = std::move(path); }
    // Full paths of the page JPEGs in the archive, in page order.
    const std::vector<std::string>& filesToShare() const { return filesToShare_; }
    void setFilesToShare(std::vector<std::string> paths) { filesToShare_ = std::move(paths); }
    // The file name the result goes under ("Page 0 2026-12-14 - 9-05.jpg").
    const std::optional<std::string>& userInfo() const { return userInfo_; }
    void setUserInfo(std::optional<std::string> name) { userInfo_ = std::move(name); }

    // Not retained: the notebook shared, and the page for page runs.
    std::shared_ptr<Note> note() const { return note_.lock(); }
    void setNote(const std::shared_ptr<Note>& note) { note_ = note; }
    std::shared_ptr<Page> page() const { return page_.lock(); }
    void setPage(const std::shared_ptr<Page>& page) { page_ = page; }

private:
    std::optional<platform::Image> imageToShare_;
    std::optional<std::string> pdfToShare_;
    std::optional<std::string> zipToShare_;
    std::vector<std::string> filesToShare_;
    std::optional<std::string> userInfo_;
    std::weak_ptr<Note> note_;
    std::weak_ptr<Page> page_;
};

} // namespace scribora
