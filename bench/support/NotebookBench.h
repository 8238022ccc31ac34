#pragma once
// The notebook the renderer benchmarks export: pages of one short pen stroke
// each, or of heavy ink (300 handwriting-like strokes of 50 points, every
// 25th a marker) drawn once through a page view and copied to every page
// with the element copy; on a lined paper, current, with a renderer laying
// its page views on a host view, on the mock clock.

#include "bench/support/BenchRun.h"
#include "bench/support/RunStepping.h"
#include "bench/support/ShareRecorder.h"
#include "editor/PageView.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ShareItem.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench_support {

using platform::Rect;
using namespace scribora;

enum Ink { oneStroke = 0, heavy = 1 };

// The heavy page's painting file, drawn once per scale in the process.
struct HeavyPainting {
    std::vector<std::uint8_t> bytes;
    Rect frame;
};
inline std::map<double, HeavyPainting>& heavyPaintings() {
    static std::map<double, HeavyPainting> paintings;
    return paintings;
}

// Starts the peak resident set over from the present one.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A notebook of stroked pages on a lined paper, current, and a renderer
// laying its page views on a host view.
class NotebookBench {
public:
    // A quick pass makes two pages at most: it only shows the case still runs.
    NotebookBench(double scale, Ink ink, int pages) : pages(quickPass() ? std::min(pages, 2) : pages) {
        platform::Folders::createAll();
        platform::Screen::mainScreen().setScale(scale);
        FilesUtils::createAllSubcategoriesForInApp();
        auto& tools = ToolsManager::sharedToolsManager();
        tools.setSelectedToolType(ToolTypePen);
        tools.setToolColor(7);
        tools.setToolSize(8);

        window = platform::Window::create(Rect(0, 0, 768, 1024));
        host = platform::View::create(Rect(0, 20, 768, 1004));
        window->addSubview(host);
        note = std::make_shared<Note>();
        note->setNoteTitle(std::string("Bench"));
        note->setBackgroundFile("01_Basic/02_Lined.png");
        while (int(note->pages().size()) < pages) {
            note->createPage();
        }
        NotesManager::sharedNotesManager().setCurrentNote(note);
        if (ink == heavy) {
            addHeavyInk(scale);
        } else {
            for (int i = 0; i < pages; ++i) {
                note->setCurrentPage(note->pages()[std::size_t(i)]);
                drawStroke(100 + 40 * (i % 20), i);
            }
        }
        note->setCurrentPage(note->pages().front());
        tools.setSelectedToolType(ToolTypePen);
        tools.setIsProcessing(true);

        renderer->setView(host);
        renderer->setFinishPreparing({recorder, &ShareRecorder::finishPreparing});
    }
    ~NotebookBench() {
        renderer.reset();
        host.reset();
        window.reset();
        settle();
        ToolsManager::sharedToolsManager().setIsProcessing(false);
        NotesManager::resetShared();
        platform::Screen::mainScreen().setScale(1);
    }

    void settle() {
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    void finishRun() { finishRunAsTheApplication(env, *renderer); }
    // One run untimed first, as a share before would: the heap has grown to
    // a run's page images and the paper is decoded.
    void warmUp(bool pdf) {
        pdf ? renderer->prepareNoteForSharingPDF(note) : renderer->prepareNoteForSharing(note);
        finishRun();
        emptyOutputs();
    }
    // What the sharing table does when a chain ends: the run's outputs go,
    // so the next run writes new files rather than replacing old ones.
    void emptyOutputs() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(FilesUtils::getTempFolder(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    std::uintmax_t outputSize() const {
        const auto& path =
            recorder->last->pdfToShare() ? recorder->last->pdfToShare() : recorder->last->zipToShare();
        return path ? std::filesystem::file_size(*path) : 0;
    }
    // The painting file of the first page.
    std::string paintingPath() const {
        for (const auto& element : note->pages().front()->elements()) {
            if (element->elementType() == StoreElement::Painting && element->contentFilePath()) {
                return *element->contentFilePath();
            }
        }
        return {};
    }

    int pages;
    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> host;
    std::shared_ptr<Note> note;
    std::shared_ptr<ShareRecorder> recorder = std::make_shared<ShareRecorder>();
    std::shared_ptr<ProcessingManager> renderer = ProcessingManager::create();

private:
    std::shared_ptr<PageView> showCurrentPage() {
        const double top = 20 + PageView::kEditorBarHeight;
        auto pageView = PageView::create(Rect(0, top, 768, 960));
        window->addSubview(pageView);
        settle();
        return pageView;
    }
    void putAway(std::shared_ptr<PageView>& pageView) {
        pageView->removeFromSuperview();
        pageView.reset();
        settle();
    }
    void renderFrame() {
        platform::BitmapContext frame({768, 1024}, platform::Screen::mainScreen().scale());
        window->renderFrame(frame);
        settle();
    }

    void drawStroke(double y, int id) {
        const double top = 20 + PageView::kEditorBarHeight;
        auto pageView = showCurrentPage();
        window->beginTouch(id, {100, top + y});
        for (double x = 150; x <= 650; x += 25) {
            window->moveTouch(id, {x, top + y + (int(x) % 50 ? 15 : -15)});
        }
        window->endTouch(id, {650, top + y});
        renderFrame();
        putAway(pageView);
    }

    // 30 lines of 10 words; each word a wave of 50 points, every 25th
    // stroke with the marker.
    void drawHeavyPage() {
        auto& tools = ToolsManager::sharedToolsManager();
        const double top = 20 + PageView::kEditorBarHeight;
        auto pageView = showCurrentPage();
        int id = 1000;
        for (int stroke = 0; stroke < 300; ++stroke, ++id) {
            const bool marker = stroke % 25 == 24;
            if (stroke == 0 || marker || stroke % 25 == 0) {
                tools.setSelectedToolType(marker ? ToolTypeMarker : ToolTypePen);
                tools.setToolColor(marker ? 3 : 7);
                tools.setToolSize(marker ? 4 : 2);
            }
            const double line = 40 + 30 * (stroke / 10);
            const double left = 30 + 71 * (stroke % 10);
            for (int point = 0; point < 50; ++point) {
                const double x = left + 1.2 * point;
                const double y = top + line + 8 * std::sin(point * 0.55 + stroke);
                if (point == 0) {
                    window->beginTouch(id, {x, y});
                } else if (point == 49) {
                    window->endTouch(id, {x, y});
                } else {
                    window->moveTouch(id, {x, y});
                }
            }
            renderFrame();
        }
        putAway(pageView);
    }

    void addHeavyInk(double scale) {
        auto& painting = heavyPaintings()[scale];
        if (painting.bytes.empty()) {
            note->setCurrentPage(note->pages().front());
            drawHeavyPage();
            painting.bytes = platform::readWholeFile(paintingPath()).value_or(std::vector<std::uint8_t>());
            for (const auto& element : note->pages().front()->elements()) {
                if (element->elementType() == StoreElement::Painting) {
                    painting.frame = element->elementFrame();
                }
            }
            if (painting.bytes.empty()) {
                std::abort(); // nothing was drawn: the figures would mean nothing
            }
        }
        // Every page (the first one again, from the same source) gets its
        // own copy of the painting file, as a copied element.
        const auto source = FilesUtils::getTempFolder() + "/heavy-ink-painting";
        platform::writeFileAtomically(source, painting.bytes);
        for (const auto& page : note->pages()) {
            page->setElements({});
            auto element = std::make_shared<StoreElement>();
            element->setElementType(StoreElement::Painting);
            element->setElementFrame(painting.frame);
            element->setElementContent(source);
            page->addElement(element);
            page->setClearPage(false);
        }
        std::filesystem::remove(source);
    }
};

} // namespace bench_support
