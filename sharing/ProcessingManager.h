#pragma once
// The renderer: turns the current page, or every page of a notebook, into
// what a sharing or printing run sends (a page image in memory, a one-page
// PDF, a zip of one JPEG per page, or a PDF of every page) and hands the
// result, a ShareItem, to its target's handler.
//
// It renders on the main thread with a fresh page view for one page at a
// time, laid on the host view (under the progress overlay) and removed in
// the same step. Page runs finish inside the call; a notebook run renders
// its first page at once and each further page, then the finishing step,
// 0.1 s apart on the main run loop so the overlay keeps being drawn. The
// notebook's current page moves through the pages and is restored at the end.
//
// Callers set ToolsManager's isProcessing around a run, so the page views
// made for it take no undo snapshots. Main thread only; the JPEGs of a
// notebook-as-images run are encoded, written and deflated on workers, and
// the archive takes them in page order. A notebook PDF goes to its file page
// by page and appears under its name only when whole.

#include "platform/archive/ZipWriter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TargetAction.h"
#include "platform/graphics/Geometry.h"

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class PdfContext;
class View;
} // namespace platform

namespace scribora {

class Note;
class Page;
class PageView;
class ShareItem;

class ProcessingManager : public std::enable_shared_from_this<ProcessingManager> {
public:
    using FinishPreparing = platform::TargetAction<const std::shared_ptr<ShareItem>&>;

    // Pause between the steps of a notebook run.
    static constexpr double kStepDelay = 0.1;
    // Seconds the blocks of a notebook run's pages (and the heap it left
    // free) are kept for the next run.
    static constexpr double kKeepBlocksAfterRun = 10;
    // JPEGs are written at the highest quality.
    static constexpr double kJpegQuality = 1.0;

    // The renderer of the application, made on first use, never destroyed.
    static ProcessingManager& sharedProcessingManager();
    // A renderer of its own (tests, benchmarks).
    static std::shared_ptr<ProcessingManager> create();

    // The page in the editor below the editor bar: 768 × 960. Images are
    // this size in points, at the screen's scale; PDF pages have it as
    // their media box.
    static platform::Rect pageViewFrame();

    // Not retained: the view the page views are laid on.
    void setView(const std::shared_ptr<platform::View>& view) { view_ = view; }
    std::shared_ptr<platform::View> view() const { return view_.lock(); }
    // The target and its handler that receive each finished item; with no
    // live target the item is dropped.
    void setFinishPreparing(FinishPreparing handler) { finishPreparing_ = std::move(handler); }
    const FinishPreparing& finishPreparing() const { return finishPreparing_; }

    // Page runs: the page is the current notebook's current page. Both
    // finish before they return.
    bool preparePageForSharing(const std::shared_ptr<Page>& page);
    bool preparePageForSharingPDF(const std::shared_ptr<Page>& page);
    // Notebook runs: return after the first page and finish later. A
    // notebook without pages finishes at once with an item naming no output.
    bool prepareNoteForSharing(const std::shared_ptr<Note>& note);
    bool prepareNoteForSharingPDF(const std::shared_ptr<Note>& note);
    // Every preparation answers false, logs and hands nothing over while a
    // notebook run is under way.
    bool isPreparingNote() const { return preparingNote_; }

    // The folder the outputs are written to (its "Pages" subfolder holds a
    // notebook's page JPEGs); by default Caches/Temp. A sharing run gives
    // each run a folder of its own, so emptying it touches nothing else.
    void setOutputFolder(std::optional<std::string> folder) { outputFolder_ = std::move(folder); }
    std::string outputFolder() const;
    std::string outputImagesFolder() const;

    // The page JPEGs of the running notebook-as-images run.
    const std::optional<std::vector<std::string>>& filesToZip() const { return filesToZip_; }
    void setFilesToZip(std::optional<std::vector<std::string>> files) { filesToZip_ = std::move(files); }

    ProcessingManager(const ProcessingManager&) = delete;
    ProcessingManager& operator=(const ProcessingManager&) = delete;
    ~ProcessingManager();

private:
    enum class NoteOutput { images, pdf };

    ProcessingManager() = default;

    bool refusedDuringNoteRun();
    // A page run: the page made current for a page view that `output` turns
    // into the item (given the page's index), then the item handed over.
    bool preparePage(const std::shared_ptr<Page>& page,
                     const std::function<void(ShareItem& item, PageView& pageView, int index)>& output);
    std::shared_ptr<PageView> createPageView(const std::shared_ptr<Note>& note);
    bool startNoteRun(const std::shared_ptr<Note>& note, NoteOutput output);
    void prepareCurrentPage();
    void prepareCurrentPageForPDF();
    void prepareNextPage();
    // Has the current and the next pages' pictures and drawings read on workers.
    void readPagesAhead(const Note& note);
    // Maps the blocks a notebook PDF's page drawings take at most.
    void reservePageBlocks(const Note& note);
    void finishPrepareNoteForSharing();
    void finishPrepareNoteForSharingPDF();
    // Restores the current page and clears the run.
    void endNoteRun();
    void schedule(void (ProcessingManager::*step)());
    static void cancel(platform::RunLoop::TimerId& timer);
    // The page JPEGs still on their way, waited for in page order.
    void waitForPageFiles(std::size_t atMostPending);
    void handOver(const std::shared_ptr<ShareItem>& item);

    std::weak_ptr<platform::View> view_;
    FinishPreparing finishPreparing_;
    std::optional<std::vector<std::string>> filesToZip_;
    std::optional<std::string> outputFolder_;

    // The notebook run under way.
    bool preparingNote_ = false;
    NoteOutput output_ = NoteOutput::images;
    std::weak_ptr<Note> noteToProcessing_;
    int currentPageIndex_ = 0;
    std::weak_ptr<Page> currentPage_;
    bool hadCurrentPage_ = false;
    // Some output of the run could not be written: the item names none.
    bool outputFailed_ = false;
    std::unique_ptr<platform::PdfContext> pdfData_;
    // Notebook as images: each page's JPEG is encoded, written and deflated
    // for the zip on a worker while the next page is drawn.
    struct PageFile {
        bool written = false;
        platform::ZipWriter::PreparedFile entry;
    };
    std::deque<std::future<PageFile>> pendingPageFiles_;
    std::vector<PageFile> pageFiles_; // done, in page order
    platform::RunLoop::TimerId nextStep_ = platform::RunLoop::kNoTimer;
    // Gives the blocks kept for a run's pages, and the heap it left free,
    // back a while after it ends; pending, a run follows the last closely.
    platform::RunLoop::TimerId releaseBlocks_ = platform::RunLoop::kNoTimer;
};

} // namespace scribora
