#pragma once
// What a stored page holds, read from its files: the ink of its painting
// (raw RGBA, 768 × 960 at scale 1, bottom row first) and the texts of its text boxes.

#include <QPoint>
#include <memory>
#include <string>
#include <vector>

namespace scribora {
class Note;
class Page;
} // namespace scribora

namespace e2e {

// How many of `points` (page coordinates) have ink within two pixels.
int inkedPoints(const scribora::Page& page, const std::vector<QPoint>& points);
// The texts of the page's text boxes, in order.
std::vector<std::string> texts(const scribora::Page& page);
// The notebook titled `title`, or null.
std::shared_ptr<scribora::Note> notebookTitled(const std::vector<std::shared_ptr<scribora::Note>>& notes,
                                               const std::string& title);

} // namespace e2e
