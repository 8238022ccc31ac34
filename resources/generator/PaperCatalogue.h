#pragma once
// The fifteen paper categories: their folders, their papers and, for the
// packs that are downloaded, the catalogue entry that names them.

#include "resources/generator/PaperDesigns.h"

#include <string>
#include <vector>

namespace scribora::generator {

struct PaperCategory {
    std::string folder; // "08_Ruled Paper": two digits, "_", the title
    std::string title;  // "Ruled Paper"
    // Full packs ship in the bundle; the others ship thumbnails only and are
    // downloaded from the pack host.
    bool downloadable = false;
    std::string productID;
    std::string productTitle;
    std::string productDescription;
    std::string downloadFile; // archive name in the packs folder, relative to the host
    std::vector<PaperDesign> papers;
};

// In folder order.
const std::vector<PaperCategory>& paperCategories();

} // namespace scribora::generator
