/*
 * Builds the fifteen categories once, in folder order: seven bundled ones followed by eight
 * downloadable ones, each filled from its design list. bundled takes the title from the folder
 * name, and downloadable adds the store entry and the archive name derived from a slug.
 * paperCategories keeps the result in a function-local static, so the first call builds it and
 * every later call returns the same vector.
 */
#include "resources/generator/PaperCatalogue.h"

namespace scribora::generator {

namespace {

// The title is taken before folder is moved from; it drops the "NN_" prefix, so "08_Ruled Paper"
// gives "Ruled Paper". A folder shorter than three characters makes substr throw
// std::out_of_range.
PaperCategory bundled(std::string folder, std::vector<PaperDesign> papers) {
    PaperCategory category;
    category.title = folder.substr(3);
    category.folder = std::move(folder);
    category.papers = std::move(papers);
    return category;
}

// The slug sets both the product ID, after a fixed prefix, and the archive name: "ruled-paper"
// gives "ruled-paper.zip". The store title is a copy of the folder's title.
PaperCategory downloadable(std::string folder, std::string slug, std::string description,
                           std::vector<PaperDesign> papers) {
    PaperCategory category = bundled(std::move(folder), std::move(papers));
    category.downloadable = true;
    category.productID = "com.scribora.pack." + slug;
    category.productTitle = category.title;
    category.productDescription = std::move(description);
    category.downloadFile = slug + ".zip";
    return category;
}

// The push order is the folder order that paperCategories promises. The numbers written in the
// folder strings are not derived from position, so a reordering must renumber them too.
std::vector<PaperCategory> makeCategories() {
    std::vector<PaperCategory> categories;
    categories.push_back(bundled("01_Basic", basicPapers()));
    categories.push_back(bundled("02_Education", educationPapers()));
    categories.push_back(bundled("03_Lifestyle", lifestylePapers()));
    categories.push_back(bundled("04_Business", businessPapers()));
    categories.push_back(bundled("05_Sports", sportsPapers()));
    categories.push_back(bundled("06_Games", gamesPapers()));
    categories.push_back(bundled("07_Music", musicPapers()));
    categories.push_back(downloadable(
        "08_Ruled Paper", "ruled-paper",
        "Narrow, medium and manuscript rulings, a yellow legal pad, a steno pad and an index card.",
        ruledPapers()));
    categories.push_back(downloadable(
        "09_Graph Paper", "graph-paper",
        "Engineering, millimetre, isometric, hexagon, polar and semi-log graph papers for sketches and "
        "plots.",
        graphPapers()));
    categories.push_back(downloadable(
        "10_Photo Frames", "photo-frames",
        "Instant-photo, gallery, film-strip, scrapbook, postcard and collage frames for your pictures.",
        photoFramePapers()));
    categories.push_back(downloadable(
        "11_Business Plus", "business-plus",
        "A task board, a SWOT grid, a month calendar, a mind map, an expense sheet and a priority matrix.",
        businessPlusPapers()));
    categories.push_back(downloadable(
        "12_Sports Coach", "sports-coach",
        "Tactics boards for football, basketball, rugby, handball, gridiron and the running track.",
        sportsCoachPapers()));
    categories.push_back(
        downloadable("13_Paper Games", "paper-games",
                     "Boards for four in a row, mills, draughts, reversi, backgammon and a blank crossword.",
                     paperGamesPapers()));
    categories.push_back(downloadable(
        "14_Music Pro", "music-pro",
        "Score papers for piano, choir, orchestra and drums, plus bass tablature and a lead sheet.",
        musicProPapers()));
    categories.push_back(downloadable("15_Music Extra", "music-extra",
                                      "Ukulele chord boxes, guitar fretboards, staff with tab, bar lines, a "
                                      "drum step grid and song sheets.",
                                      musicExtraPapers()));
    return categories;
}

} // namespace

const std::vector<PaperCategory>& paperCategories() {
    // A function-local static is initialised once, even if the first calls come from several
    // threads.
    static const std::vector<PaperCategory> categories = makeCategories();
    return categories;
}

} // namespace scribora::generator
