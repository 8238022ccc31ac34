#include "sharing/ProcessingManager.h"

#include "editor/PageReadAhead.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/archive/ZipWriter.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FreeHeap.h"
#include "platform/foundation/LargeBlocks.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingFileNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace scribora {

using platform::Image;

namespace {

constexpr const char* kCantWriteFile = "Can't write file...";
constexpr const char* kCantWriteFileTo = "Can't write file to: %s";
constexpr const char* kZipError = "Zip Error";
constexpr const char* kPagesEntry = "Pages/";
// A run's files are thrown away after the share: never flushed.
constexpr platform::Durability kRunFile = platform::Durability::Discardable;
// Less free heap than this stays: a page image or two, not worth giving
// back page by page and faulting in again.
constexpr std::size_t kFreeHeapWorthGivingBack = std::size_t(8) << 20;
// The pages whose files are kept read: the one drawn and the next one.
constexpr int kPagesReadAhead = 2;
// Page images held by JPEGs still being encoded, at most.
constexpr std::size_t kBytesInFlight = 48 * 1024 * 1024;

std::string inFolder(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

// Pages whose JPEGs are encoded at once: enough to keep the cores busy
// while the main thread draws the next page, within a bound on the memory
// their images hold.
std::size_t pagesInFlight(const Image& image) {
    const auto bytes = std::max<std::size_t>(1, std::size_t(image.qimage().sizeInBytes()));
    const auto cores = std::max<std::size_t>(2, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(kBytesInFlight / bytes, 2, cores);
}

int indexOfPage(const Note& note, const std::shared_ptr<Page>& page) {
    const auto& pages = note.pages();
    const auto found = std::find(pages.begin(), pages.end(), page);
    return found == pages.end() ? -1 : int(found - pages.begin());
}

// A page file of a notebook run: remade by every run and only read into its
// archive, so no flush to disk; a failed write leaves no partial file.
bool writePageFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return false;
    }
    return true;
}

// The page to share made the current notebook's current page for the run,
// and the former one put back afterwards.
class PageRun {
public:
    explicit PageRun(const std::shared_ptr<Page>& page)
        : note_(NotesManager::sharedNotesManager().currentNote()), page_(page) {
        if (note_ && page_) {
            index_ = indexOfPage(*note_, page_);
        }
        if (index_ >= 0 && note_->currentPage() != page_) {
            previous_ = note_->currentPage();
            moved_ = true;
            note_->setCurrentPage(page_);
        }
    }
    ~PageRun() {
        if (moved_) {
            note_->setCurrentPage(previous_);
        }
    }
    // False for a page outside the current notebook: nothing can show it.
    bool canRender() const {
        if (index_ < 0) {
            platform::log("ProcessingManager: the page to share is not in the current notebook");
        }
        return index_ >= 0;
    }
    const std::shared_ptr<Note>& note() const { return note_; }
    int index() const { return index_; }

    std::shared_ptr<ShareItem> makeItem() const {
        auto item = std::make_shared<ShareItem>();
        item->setNote(note_);
        item->setPage(page_);
        return item;
    }

private:
    std::shared_ptr<Note> note_;
    std::shared_ptr<Page> page_;
    std::shared_ptr<Page> previous_;
    int index_ = -1;
    bool moved_ = false;
};

} // namespace

ProcessingManager& ProcessingManager::sharedProcessingManager() {
    // Function-local statics are made under a lock; this one is never freed.
    static auto* shared = new std::shared_ptr<ProcessingManager>(create());
    return **shared;
}

std::shared_ptr<ProcessingManager> ProcessingManager::create() {
    return std::shared_ptr<ProcessingManager>(new ProcessingManager());
}

ProcessingManager::~ProcessingManager() {
    cancel(nextStep_);
    cancel(releaseBlocks_);
    if (pdfData_) {
        pdfData_->discard();
    }
}

void ProcessingManager::cancel(platform::RunLoop::TimerId& timer) {
    if (timer != platform::RunLoop::kNoTimer && platform::RunLoop::hasMain()) {
        platform::RunLoop::main().cancel(timer);
    }
    timer = platform::RunLoop::kNoTimer;
}

platform::Rect ProcessingManager::pageViewFrame() {
    const double height = platform::Screen::mainScreen().bounds().height() - PageView::kEditorBarHeight -
                          platform::Screen::kStatusBarHeight;
    return platform::Rect(0, 0, platform::Screen::mainScreen().bounds().width(), height);
}

bool ProcessingManager::refusedDuringNoteRun() {
    if (preparingNote_) {
        platform::log("ProcessingManager: a notebook is still being prepared; the new request is refused");
    }
    return preparingNote_;
}

std::shared_ptr<PageView> ProcessingManager::createPageView(const std::shared_ptr<Note>& note) {
    // A page view shows the current notebook's current page; the run's
    // notebook is made current only while the view reads it.
    auto& notes = NotesManager::sharedNotesManager();
    const auto previous = notes.currentNote();
    if (note && note != previous) {
        notes.setCurrentNote(note);
    }
    auto pageView = PageView::create(pageViewFrame());
    notes.setCurrentNote(previous);
    pageView->setNeedsDisplay();
    if (auto host = view()) {
        host->addSubview(pageView);
    }
    return pageView;
}

void ProcessingManager::handOver(const std::shared_ptr<ShareItem>& item) {
    finishPreparing_(item);
}

// Page runs

bool ProcessingManager::preparePage(const std::shared_ptr<Page>& page,
                                    const std::function<void(ShareItem&, PageView&, int)>& output) {
    if (refusedDuringNoteRun()) {
        return false;
    }
    std::shared_ptr<ShareItem> item;
    {
        PageRun run(page);
        item = run.makeItem();
        if (run.canRender()) {
            auto pageView = createPageView(run.note());
            output(*item, *pageView, run.index());
            pageView->removeFromSuperview();
        }
    }
    handOver(item);
    return true;
}

std::string ProcessingManager::outputFolder() const {
    if (!outputFolder_) {
        return FilesUtils::getTempFolder();
    }
    FilesUtils::createFolder(*outputFolder_);
    return *outputFolder_;
}

std::string ProcessingManager::outputImagesFolder() const {
    if (!outputFolder_) {
        return FilesUtils::getTempImagesFolder();
    }
    const auto folder = inFolder(outputFolder(), "Pages");
    FilesUtils::createFolder(folder);
    return folder;
}

bool ProcessingManager::preparePageForSharing(const std::shared_ptr<Page>& page) {
    return preparePage(page, [](ShareItem& item, PageView& pageView, int index) {
        const Image image = pageView.renderViewToImageWithBackground(true, pageView.frame().size);
        if (!image.isNull()) {
            item.setImageToShare(image);
        }
        item.setUserInfo(SharingFileNames::pageImageName(index, SharingFileNames::shareStamp()));
    });
}

bool ProcessingManager::preparePageForSharingPDF(const std::shared_ptr<Page>& page) {
    return preparePage(page, [folder = outputFolder()](ShareItem& item, PageView& pageView, int index) {
        pageView.prepareViewToPDF();
        // Written beside its final name, which takes the stamp of when the page was drawn.
        platform::PdfContext pdf(inFolder(folder, SharingFileNames::pagePdfName(index, "")),
                                 pageView.frame().size, kRunFile);
        pdf.beginPage();
        pageView.renderInContext(pdf);
        pdf.endPage();

        const auto name = SharingFileNames::pagePdfName(index, SharingFileNames::shareStamp());
        const auto path = inFolder(folder, name);
        if (pdf.closeFile(path)) {
            item.setPdfToShare(path);
        } else {
            platform::log(platform::stringWithFormat(kCantWriteFileTo, path.c_str()));
        }
        item.setUserInfo(name);
    });
}

// Notebook runs

bool ProcessingManager::prepareNoteForSharing(const std::shared_ptr<Note>& note) {
    return startNoteRun(note, NoteOutput::images);
}

bool ProcessingManager::prepareNoteForSharingPDF(const std::shared_ptr<Note>& note) {
    return startNoteRun(note, NoteOutput::pdf);
}

bool ProcessingManager::startNoteRun(const std::shared_ptr<Note>& note, NoteOutput output) {
    if (refusedDuringNoteRun()) {
        return false;
    }
    if (!note || note->pages().empty()) {
        platform::log("ProcessingManager: the notebook has no pages to share");
        auto item = std::make_shared<ShareItem>();
        item->setNote(note);
        handOver(item);
        return true;
    }
    preparingNote_ = true;
    // Within a while of the last run, what it left free is this run's to reuse.
    const bool afterARun = releaseBlocks_ != platform::RunLoop::kNoTimer;
    cancel(releaseBlocks_);
    output_ = output;
    outputFailed_ = false;
    noteToProcessing_ = note;
    currentPageIndex_ = 0;
    currentPage_ = note->currentPage();
    hadCurrentPage_ = note->currentPage() != nullptr;
    note->setCurrentPage(note->pages().front());

    if (output == NoteOutput::images) {
        if (filesToZip_) {
            filesToZip_->clear();
        } else {
            filesToZip_.emplace().reserve(note->pages().size());
        }
        // Only this run's pages may end up in its archive.
        FilesUtils::removeAllFilesInFolder(outputImagesFolder());
        prepareCurrentPage();
    } else {
        pdfData_.reset();
        // The run's page images come from blocks of their own, so what the
        // heap keeps free from before (the editor's) would only add to it.
        if (!afterARun) {
            platform::giveFreeHeapBack(kFreeHeapWorthGivingBack);
        }
        reservePageBlocks(*note);
        prepareCurrentPageForPDF();
    }
    return true;
}

void ProcessingManager::prepareCurrentPage() {
    nextStep_ = platform::RunLoop::kNoTimer;
    auto note = noteToProcessing_.lock();
    if (!note || currentPageIndex_ >= int(note->pages().size())) {
        // The notebook or its pages went away under the run.
        outputFailed_ = true;
        finishPrepareNoteForSharing();
        return;
    }
    const auto path = inFolder(outputImagesFolder(), SharingFileNames::pageFileName(currentPageIndex_));
    Image image;
    {
        readPagesAhead(*note);
        auto pageView = createPageView(note);
        image = pageView->renderViewToImageWithBackground(true, pageView->frame().size);
        pageView->removeFromSuperview();
    }
    // Each pending page holds its image, so only a few wait at a time.
    waitForPageFiles(pagesInFlight(image) - 1);
    auto promise = std::make_shared<std::promise<PageFile>>();
    pendingPageFiles_.push_back(promise->get_future());
    platform::Dispatch::globalQueue(platform::QueuePriority::Default).async([promise, image, path] {
        PageFile file;
        auto jpeg = image.jpegData(kJpegQuality);
        file.written = writePageFile(path, jpeg);
        if (file.written) {
            file.entry =
                platform::ZipWriter::prepareFile(std::move(jpeg), platform::ZipWriter::Deflate::entropyOnly);
        }
        promise->set_value(std::move(file));
    });
    filesToZip_->push_back(path);
    prepareNextPage();
}

void ProcessingManager::waitForPageFiles(std::size_t atMostPending) {
    while (pendingPageFiles_.size() > atMostPending) {
        PageFile file = pendingPageFiles_.front().get();
        pendingPageFiles_.pop_front();
        if (!file.written) {
            platform::log(kCantWriteFile);
            outputFailed_ = true;
        }
        pageFiles_.push_back(std::move(file));
    }
}

void ProcessingManager::prepareCurrentPageForPDF() {
    nextStep_ = platform::RunLoop::kNoTimer;
    auto note = noteToProcessing_.lock();
    if (!note || currentPageIndex_ >= int(note->pages().size())) {
        outputFailed_ = true;
        finishPrepareNoteForSharingPDF();
        return;
    }
    if (pdfData_ && !pdfData_->isValid()) {
        // A write failed: the document cannot be completed.
        finishPrepareNoteForSharingPDF();
        return;
    }
    readPagesAhead(*note);
    auto pageView = createPageView(note);
    pageView->prepareViewToPDF();
    if (!pdfData_) {
        // Each page goes to the file as it is drawn; the file takes its
        // final name (and stamp) when the document is complete.
        const auto name = SharingFileNames::notePdfName(note->noteTitle(), SharingFileNames::shareStamp());
        pdfData_ = std::make_unique<platform::PdfContext>(inFolder(outputFolder(), name),
                                                          pageView->frame().size, kRunFile);
    }
    pdfData_->beginPage();
    pageView->renderInContext(*pdfData_);
    pdfData_->endPage();
    pageView->removeFromSuperview();
    pageView.reset();
    prepareNextPage();
}

void ProcessingManager::prepareNextPage() {
    ++currentPageIndex_;
    auto note = noteToProcessing_.lock();
    const bool morePages = note && currentPageIndex_ < int(note->pages().size());
    if (morePages) {
        note->setCurrentPage(note->pages()[currentPageIndex_]);
    }
    if (output_ == NoteOutput::images) {
        schedule(morePages ? &ProcessingManager::prepareCurrentPage
                           : &ProcessingManager::finishPrepareNoteForSharing);
    } else {
        schedule(morePages ? &ProcessingManager::prepareCurrentPageForPDF
                           : &ProcessingManager::finishPrepareNoteForSharingPDF);
    }
}

void ProcessingManager::schedule(void (ProcessingManager::*step)()) {
    nextStep_ = platform::RunLoop::main().callAfter(
        kStepDelay,
        platform::weakCall(weak_from_this(), [step](ProcessingManager& manager) { (manager.*step)(); }));
}

void ProcessingManager::finishPrepareNoteForSharing() {
    nextStep_ = platform::RunLoop::kNoTimer;
    auto note = noteToProcessing_.lock();
    const auto name = SharingFileNames::noteArchiveName(note ? note->noteTitle() : std::nullopt,
                                                        SharingFileNames::shareStamp());
    const auto path = inFolder(outputFolder(), name);
    const auto files = filesToZip_.value_or(std::vector<std::string>());

    waitForPageFiles(0);
    bool complete = !outputFailed_ && note;
    if (complete) {
        // The run's files in page order ("Page 10" after "Page 9"), after the folder's own entry.
        auto zip = platform::ZipWriter::create(path);
        bool written = zip && zip->addDirectory(kPagesEntry);
        for (std::size_t i = 0; i < files.size() && i < pageFiles_.size(); ++i) {
            written = written &&
                      zip->addPreparedFile(kPagesEntry + std::filesystem::path(files[i]).filename().string(),
                                           std::move(pageFiles_[i].entry));
        }
        written = written && files.size() == pageFiles_.size() && zip->close();
        if (!written) {
            platform::log(kZipError);
            complete = false;
        }
    }

    auto item = std::make_shared<ShareItem>();
    item->setNote(note);
    item->setUserInfo(name);
    if (complete) {
        item->setFilesToShare(files);
        item->setZipToShare(path);
    }
    endNoteRun();
    handOver(item);
}

void ProcessingManager::finishPrepareNoteForSharingPDF() {
    nextStep_ = platform::RunLoop::kNoTimer;
    auto note = noteToProcessing_.lock();
    const auto name = SharingFileNames::notePdfName(note ? note->noteTitle() : std::nullopt,
                                                    SharingFileNames::shareStamp());
    const auto path = inFolder(outputFolder(), name);

    auto item = std::make_shared<ShareItem>();
    item->setNote(note);
    item->setUserInfo(name);
    if (!outputFailed_ && note) {
        // The last page's files go before the document is finished, so that
        // its drawing is the encoder's alone and is split in its own pixels.
        PageReadAhead::shared().clear();
        if (pdfData_ && pdfData_->closeFile(path)) {
            item->setPdfToShare(path);
        } else {
            platform::log(platform::stringWithFormat(kCantWriteFileTo, path.c_str()));
        }
    }
    endNoteRun();
    handOver(item);
}

void ProcessingManager::endNoteRun() {
    if (auto note = noteToProcessing_.lock()) {
        if (auto previous = currentPage_.lock()) {
            note->setCurrentPage(previous);
        } else if (!hadCurrentPage_) {
            note->setCurrentPage(nullptr);
        }
    }
    // A page of this run must not be written over one of the next.
    waitForPageFiles(0);
    pageFiles_.clear();
    filesToZip_.reset();
    noteToProcessing_.reset();
    currentPage_.reset();
    if (pdfData_) {
        pdfData_->discard(); // nothing of an unfinished run appears
        pdfData_.reset();
    }
    PageReadAhead::shared().clear();
    // What the run's pages kept for the next page, and what it left free in
    // the heap, is not needed any more, unless another run follows soon:
    // mapped and faulted in anew, that memory would cost the next run more
    // than its work.
    releaseBlocks_ = platform::RunLoop::main().callAfter(
        kKeepBlocksAfterRun, platform::weakCall(weak_from_this(), [](ProcessingManager& manager) {
            manager.releaseBlocks_ = platform::RunLoop::kNoTimer;
            // Unmapping it all takes a while.
            platform::Dispatch::globalQueue(platform::QueuePriority::Background).async([] {
                platform::LargeBlocks::shared().releaseKept();
                platform::giveFreeHeapBack(kFreeHeapWorthGivingBack);
            });
        }));
    preparingNote_ = false;
}

void ProcessingManager::reservePageBlocks(const Note& note) {
    // Mapped at once rather than page by page as the encoders fall behind:
    // the run holds what it will hold at its peak from its first page,
    // whether it has twenty pages or a hundred. Only a page with a drawing
    // takes a block.
    const auto drawn = std::count_if(note.pages().begin(), note.pages().end(), [](const auto& page) {
        return std::any_of(page->elements().begin(), page->elements().end(), [](const auto& element) {
            return element && element->elementType() == StoreElement::Painting && element->contentFileName();
        });
    });
    const std::size_t pages = std::size_t(drawn);
    const auto size = PaintLayer::storedPaintingSize(pageViewFrame().size);
    const std::size_t imageBytes = std::size_t(size.pixelWidth) * std::size_t(size.pixelHeight) * 4;
    const std::size_t held = platform::PdfContext::imagesHeldAtMost(imageBytes) + kPagesReadAhead;
    platform::LargeBlocks::shared().reserve(imageBytes, std::min(pages, held));
}

void ProcessingManager::readPagesAhead(const Note& note) {
    // This page's files (read ahead while the page before was drawn) and the
    // next page's: each holds a page image until its page is drawn.
    const auto& pages = note.pages();
    std::vector<std::shared_ptr<Page>> kept;
    for (int i = currentPageIndex_; i < currentPageIndex_ + kPagesReadAhead && i < int(pages.size()); ++i) {
        kept.push_back(pages[std::size_t(i)]);
    }
    PageReadAhead::shared().keepFilesOf(kept, PaintLayer::storedPaintingSize(pageViewFrame().size));
}

} // namespace scribora
