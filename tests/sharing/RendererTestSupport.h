#pragma once
// A fixture for the renderer's tests: a mock-clock loop, a fresh home with
// the bundle's papers unpacked, a window holding the host view (as the root
// controller's view), a renderer of its own reporting to a recording target,
// and notebooks whose pages carry red pen strokes drawn with touches through
// a live page view, so each rendered page can be told from the others.

#include "model/Note.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ShareItem.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sharing_test {

// Stands for the sharing panel: keeps every item it is handed.
struct ItemRecorder {
    void finishPreparing(const std::shared_ptr<scribora::ShareItem>& item) { items.push_back(item); }
    std::vector<std::shared_ptr<scribora::ShareItem>> items;
};

// Every post of the given names, in order.
class NotificationRecorder {
public:
    explicit NotificationRecorder(std::initializer_list<const char*> names);
    const std::vector<std::string>& events() const { return events_; }

private:
    std::vector<std::string> events_;
    std::vector<platform::ObserverToken> tokens_;
};

std::vector<std::uint8_t> fileBytes(const std::string& path);
// The stroke of page i runs across the page at this height (page points).
double strokeY(int pageIndex);
// A pixel reads as the pen's red, or as anything but.
bool isPenRed(QRgb pixel);

class RendererTest : public ::testing::Test {
protected:
    static constexpr const char* kTitle = "Trip notes";
    // The share stamp at the test environment's start (09:00 UTC).
    static constexpr const char* kStamp = "2026-12-14 - 9-00";

    RendererTest();
    ~RendererTest() override;

    // A current notebook of `pages` pages on a lined paper, titled kTitle;
    // with strokes, page i has a red line at strokeY(i). The first page is current.
    std::shared_ptr<scribora::Note> makeNotebook(int pages, bool withStrokes = false);
    // Runs a notebook run to its end on the mock clock.
    void finishRun();
    void settle();
    // PNG pages of a PDF at one pixel a point, in page order.
    std::vector<QImage> rasterise(const std::string& pdfPath);
    std::string tempFolder() const;
    std::string pagesFolder() const;

    testing_support::TestEnvironment env;
    platform::LogCapture logs;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> host;
    std::shared_ptr<ItemRecorder> recorder = std::make_shared<ItemRecorder>();
    std::shared_ptr<scribora::ProcessingManager> renderer = scribora::ProcessingManager::create();
    std::shared_ptr<scribora::Note> note;

private:
    void drawStroke(double y);
    int nextTouch_ = 1;
};

} // namespace sharing_test
