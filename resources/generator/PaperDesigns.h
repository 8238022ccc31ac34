#pragma once
// The papers of each category: a file name ("NN_Name") and how to draw it.
// The name's second piece split at "_" is the title shown under the paper,
// so names never hold "_" themselves.

#include "resources/generator/PaperCanvas.h"

#include <functional>
#include <string>
#include <vector>

namespace scribora::generator {

struct PaperDesign {
    std::string name; // "01_Lined"
    std::function<void(PaperCanvas&)> draw;
};

std::vector<PaperDesign> basicPapers();
std::vector<PaperDesign> educationPapers();
std::vector<PaperDesign> lifestylePapers();
std::vector<PaperDesign> businessPapers();
std::vector<PaperDesign> sportsPapers();
std::vector<PaperDesign> gamesPapers();
std::vector<PaperDesign> musicPapers();
std::vector<PaperDesign> ruledPapers();
std::vector<PaperDesign> graphPapers();
std::vector<PaperDesign> photoFramePapers();
std::vector<PaperDesign> businessPlusPapers();
std::vector<PaperDesign> sportsCoachPapers();
std::vector<PaperDesign> paperGamesPapers();
std::vector<PaperDesign> musicProPapers();
std::vector<PaperDesign> musicExtraPapers();

} // namespace scribora::generator
