#pragma once
// A row's place in a table: its section and its row within the section,
// ordered section first.

#include <compare>
#include <string>

namespace platform {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

inline std::string stringFromIndexPath(const IndexPath& p) {
    return "[" + std::to_string(p.section) + ", " + std::to_string(p.row) + "]";
}

} // namespace platform
