/*
 * Reads back what a stored page holds from its files. inkedPoints loads the page's painting file
 * as raw RGBA and checks the alpha channel around each queried point. texts gathers the values of
 * the page's text boxes, and notebookTitled picks a notebook from a list by its title.
 */
#include "tests/e2e/NotebookFiles.h"

#include "model/Note.h"
#include "model/Page.h"
#include "model/StoreElement.h"

#include <fstream>
#include <iterator>

namespace e2e {

namespace {
constexpr int kPageWidth = 768;
constexpr int kPageHeight = 960;
constexpr int kReach = 2;
} // namespace

int inkedPoints(const scribora::Page& page, const std::vector<QPoint>& points) {
    std::vector<char> pixels;
    for (const auto& element : page.elements()) {
        if (element->elementType() == scribora::StoreElement::Painting) {
            if (const auto path = element->contentFilePath()) {
                std::ifstream in(*path, std::ios::binary);
                // With several painting elements, each assign replaces the last, so only the last
                // file read counts.
                pixels.assign(std::istreambuf_iterator<char>(in), {});
            }
        }
    }
    // A missing or wrongly sized file (anything but 2,949,120 bytes) counts no point as inked.
    if (pixels.size() != std::size_t(kPageWidth) * kPageHeight * 4) {
        return 0;
    }
    auto alphaAt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kPageWidth || y >= kPageHeight) {
            return 0;
        }
        // Rows run from the page's bottom up, as the frame buffer reads back.
        const std::size_t row = std::size_t(kPageHeight - 1 - y);
        // Alpha is byte 3 of each 4-byte pixel; page point (0, 0) reads row 959, offset (959 ×
        // 768) × 4 + 3.
        return int(static_cast<unsigned char>(pixels[(row * kPageWidth + x) * 4 + 3]));
    };
    int inked = 0;
    for (const QPoint& p : points) {
        bool found = false;
        // Scans a 5 × 5 square centred on the point and stops at the first inked pixel; pixels off
        // the page count as blank.
        for (int dy = -kReach; dy <= kReach && !found; ++dy) {
            for (int dx = -kReach; dx <= kReach && !found; ++dx) {
                found = alphaAt(p.x() + dx, p.y() + dy) > 0;
            }
        }
        inked += found;
    }
    return inked;
}

std::vector<std::string> texts(const scribora::Page& page) {
    std::vector<std::string> found;
    for (const auto& element : page.elements()) {
        if (element->elementType() == scribora::StoreElement::TextBox) {
            if (const auto configuration = element->textBoxConfiguration()) {
                // A box without a text value adds "", so only boxes lacking a configuration are
                // left out.
                found.push_back(configuration->textValue().value_or(""));
            }
        }
    }
    return found;
}

std::shared_ptr<scribora::Note> notebookTitled(const std::vector<std::shared_ptr<scribora::Note>>& notes,
                                               const std::string& title) {
    for (const auto& note : notes) {
        // An untitled note matches an empty title; the first match wins.
        if (note->noteTitle().value_or("") == title) {
            return note;
        }
    }
    return nullptr;
}

} // namespace e2e
