#pragma once
// Renders every paper of every category and packs them the way the paper
// folder expects them: the bundle's 22 archives (full packs of the bundled
// categories, thumbnail packs of all fifteen), one full archive per
// downloadable category in the packs folder, and the catalogue "InAppsList".

#include "resources/generator/OutputFolder.h"
#include "resources/generator/PaperCatalogue.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace scribora::generator {

struct RenderedPaper {
    std::string name; // "01_Lined"
    QByteArray paper, paper2x, thumb, thumb2x;
};

struct RenderedCategory {
    const PaperCategory* category = nullptr;
    std::vector<RenderedPaper> papers;
};

class PackBuilder {
public:
    static constexpr const char* packsFolder = "packs";

    // Draws all papers at 1×, 2× and as 1× and 2× thumbnails.
    static std::vector<RenderedCategory> renderAll();
    static QByteArray renderPng(const PaperDesign& design, double scale);

    // The bundle archives (in unpacking order) and the downloadable packs.
    static bool writePacks(OutputFolder& out, const std::vector<RenderedCategory>& rendered);
    // The catalogue resource, an XML property list: an array of dictionaries.
    static QByteArray catalogue();

    // Archive entries of one category.
    static std::vector<ZipItem> fullPackItems(const RenderedCategory& category);
    static std::vector<ZipItem> thumbPackItems(const RenderedCategory& category);
};

} // namespace scribora::generator
