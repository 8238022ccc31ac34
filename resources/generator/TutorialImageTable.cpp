// The welcome guide's images: its card and the nine page pictures, in page order.
#include "resources/generator/InterfaceImages.h"
#include "resources/generator/TutorialArt.h"

namespace scribora::generator {

namespace {

using tutorial::Scene;

// Gives each Scene value its own plain function with the table's drawing signature, so an entry
// can hold it without a capture. For example, drawScene<Scene::Pinch> just calls tutorial::scene
// with Scene::Pinch.
template <Scene which> void drawScene(QPainter& p, QSizeF s) {
    tutorial::scene(p, s, which);
}

// Ten entries in page order: the 64 by 64 card first, then tutorial_1 to tutorial_9, each 560 by
// 300 with one scene. Only the card has a last field, 24 on all four sides, which matches the
// 24-point caps it is drawn with.
const InterfaceImage kTutorialImages[] = {
    {"tutorial_bg.png",
     64,
     64,
     "cream card in a walnut frame, caps 24",
     "welcome guide",
     [](QPainter& p, QSizeF s) { tutorial::card(p, s); },
     {24, 24, 24, 24}},
    {"tutorial_1.png", 560, 300, "a tablet showing the library of notebooks", "welcome guide, page 1",
     drawScene<Scene::Library>},
    {"tutorial_2.png", 560, 300, "a finger holding a notebook, its edit buttons shown",
     "welcome guide, page 2", drawScene<Scene::HeldNotebook>},
    {"tutorial_3.png", 560, 300, "the search bar pulled down above the grid", "welcome guide, page 3",
     drawScene<Scene::SearchPullDown>},
    {"tutorial_4.png", 560, 300, "a finger choosing the pen on the editor bar", "welcome guide, page 4",
     drawScene<Scene::ToolBar>},
    {"tutorial_5.png", 560, 300, "a text box on a page, the T button and the keyboard",
     "welcome guide, page 5", drawScene<Scene::TextBox>},
    {"tutorial_6.png", 560, 300, "two fingers spreading on a page", "welcome guide, page 6",
     drawScene<Scene::Pinch>},
    {"tutorial_7.png", 560, 300, "page-turn arrows and a two-finger swipe", "welcome guide, page 7",
     drawScene<Scene::PageArrows>},
    {"tutorial_8.png", 560, 300, "a locked notebook asking for four digits", "welcome guide, page 8",
     drawScene<Scene::Passcode>},
    {"tutorial_9.png", 560, 300, "a page going to mail, PDF, the cloud and photos", "welcome guide, page 9",
     drawScene<Scene::Sharing>},
};

} // namespace

// Returns a view over the namespace-scope array, so the view stays valid for the whole run.
std::span<const InterfaceImage> tutorialImageTable() {
    return kTutorialImages;
}

} // namespace scribora::generator
