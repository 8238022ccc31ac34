// The text-box bar and its pickers: layout in both orientations, size steps,
// alignments, the picker events, and choices reaching the editing box.

#include "editor/ColorPickerItem.h"
#include "editor/ColorPickerVC.h"
#include "editor/FontPickerVC.h"
#include "editor/TextBoxEditing.h"
#include "editor/TextBoxInstrumentsPanel.h"
#include "editor/ToolsManager.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using platform::Button;
using platform::Rect;

namespace {

// Stands for the text box being edited.
class FakeTextBox : public platform::View, public TextBoxEditing {
public:
    // The box starts from the shared default configuration; the fixture hands this same object to
    // the bar, so a change made through either one shows in both.
    FakeTextBox() : configuration(ToolsManager::sharedToolsManager().defaultTextBoxConfiguration()) {}
    std::shared_ptr<TextBoxConfiguration> textBoxConfiguration() const override { return configuration; }
    void setFont(const platform::Font& font) override { configuration->setFontValue(font); }
    void setTextColor(const platform::Color& color) override { configuration->setTextColor(color); }
    std::shared_ptr<TextBoxInstrumentsPanel> getInstrumentPanel() const override { return bar; }

    void fontChanged() { ++fontChanges; }
    void horizontal(int value) { horizontals.push_back(value); }
    // Only vertical writes the value back into the configuration; horizontal is recorded alone, so
    // the horizontal selection stays at the configuration's value.
    void vertical(int value) {
        verticals.push_back(value);
        configuration->setTextVerticalAligmentValue(value);
    }

    std::shared_ptr<TextBoxConfiguration> configuration;
    std::shared_ptr<TextBoxInstrumentsPanel> bar;
    int fontChanges = 0;
    std::vector<int> horizontals, verticals;
};

// Portrait orientation and this fake as the editing box are set on the shared ToolsManager; the
// destructor puts both back and prepares a new configuration so later tests start from defaults.
class TextBoxBarTest : public ::testing::Test {
protected:
    TextBoxBarTest() {
        ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(1);
        box = platform::View::create<FakeTextBox>();
        ToolsManager::sharedToolsManager().setEditingTextBox(box);
        bar = TextBoxInstrumentsPanel::create();
        // Each selector binds a method of the box; the bar calls it when the matching control
        // fires.
        bar->setFontChangeSelector({box, &FakeTextBox::fontChanged});
        bar->setHorizontalAligmentSelector({box, &FakeTextBox::horizontal});
        bar->setVerticalAligmentSelector({box, &FakeTextBox::vertical});
        bar->setTextBoxConfiguration(box->configuration);
        box->bar = bar;
    }
    ~TextBoxBarTest() override {
        ToolsManager::sharedToolsManager().setEditingTextBox(nullptr);
        ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(0);
        ToolsManager::sharedToolsManager().prepareNewTextBoxConfiguration();
    }
    void setSize(double size) {
        // Changes only the point size, keeping the font name, then refreshes the bar's enabled
        // states and size label; no font-change selector fires from this.
        box->configuration->setFontValue(box->configuration->fontValue()->withSize(size));
        bar->updateButtons();
    }
    std::shared_ptr<Button> alignment(int tag) const {
        // Looks up a control in the container by tag; null if the view with that tag is not a
        // Button.
        return std::dynamic_pointer_cast<Button>(bar->containerView()->viewWithTag(tag));
    }
    static void press(const std::shared_ptr<Button>& button) {
        // Fires touch-up-inside as a finger lifting on the button would.
        button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    }

    testing_support::TestEnvironment env;
    std::shared_ptr<FakeTextBox> box;
    std::shared_ptr<TextBoxInstrumentsPanel> bar;
};

TEST_F(TextBoxBarTest, TheBarIsLaidOutForTheOrientation) {
    // Portrait gives a 768-wide, 39-high bar; the done button starts 81 from the right edge, as it
    // does at 1024 wide in landscape (1024 − 943).
    EXPECT_EQ(bar->frame(), Rect(0, 0, 768, 39));
    EXPECT_EQ(bar->doneButton()->frame().minX(), 687);
    EXPECT_EQ(bar->containerView()->frame().minX(), 409);
    EXPECT_EQ(bar->doneButton()->currentTitle(), "Done");
    ToolsManager::sharedToolsManager().setCurrentInterfaceOrientation(3);
    // A bar created after the orientation change takes the landscape width.
    auto landscape = TextBoxInstrumentsPanel::create();
    EXPECT_EQ(landscape->frame().width(), 1024);
    EXPECT_EQ(landscape->doneButton()->frame().minX(), 943);
    // The size label fills the gap between "-" and "+".
    EXPECT_EQ(bar->fontSizeLabel()->frame().minX(), bar->decreaseSizeButton()->frame().maxX());
    EXPECT_EQ(bar->increaseSizeButton()->frame().minX(), bar->fontSizeLabel()->frame().maxX());
}

TEST_F(TextBoxBarTest, SizeStepsFollowTheTableAndEndAtItsEnds) {
    using Step = TextBoxInstrumentsPanel::Step;
    const std::vector<double> sizes{12, 14, 16, 18, 20, 50, 52};
    struct Case {
        double size;
        Step step;
        std::size_t index;
    } cases[] = {{12, Step::Down, 0}, {12, Step::Up, 1},   {50, Step::Up, 6},   {52, Step::Up, 6},
                 {13, Step::Down, 0}, {13, Step::Up, 1},   {19, Step::Down, 3}, {60, Step::Up, 6},
                 {60, Step::Down, 6}, {10, Step::Down, 0}, {10, Step::Up, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextBoxInstrumentsPanel::steppedSizeIndex(sizes, c.size, c.step), c.index)
            << c.size << (c.step == Step::Up ? " up" : " down");
    }

    setSize(12);
    // At the table's first size only the increase button is enabled.
    EXPECT_FALSE(bar->decreaseSizeButton()->isEnabled());
    EXPECT_TRUE(bar->increaseSizeButton()->isEnabled());
    setSize(50);
    // From 50, the increase button reaches 52, the last entry, so it turns off; the label update
    // and one font-change call follow the single press.
    press(bar->increaseSizeButton());
    EXPECT_EQ(box->configuration->fontValue()->pointSize(), 52);
    EXPECT_FALSE(bar->increaseSizeButton()->isEnabled());
    EXPECT_EQ(bar->fontSizeLabel()->text(), "52");
    EXPECT_EQ(box->fontChanges, 1);
    // A size between two entries: "+" goes to the next one up.
    setSize(13);
    press(bar->increaseSizeButton());
    EXPECT_EQ(box->configuration->fontValue()->pointSize(), 14);
    // The step changes the size and keeps the font name.
    EXPECT_EQ(box->configuration->fontValue()->name(), "HelveticaNeue");
}

TEST_F(TextBoxBarTest, AlignmentButtonsCallTheBoxAndShowTheCurrentPair) {
    // Vertical buttons are tagged 20 plus the value and horizontal ones 10 plus it: 21 sends 1,
    // after which 10 and 21 are the selected pair, the horizontal still at 0.
    press(alignment(21));
    EXPECT_EQ(box->verticals, std::vector<int>{1});
    for (int tag : {10, 11, 12, 20, 21, 22}) {
        EXPECT_EQ(alignment(tag)->isSelected(), tag == 10 || tag == 21) << tag;
    }
    press(alignment(12));
    EXPECT_EQ(box->horizontals, std::vector<int>{2});
}

TEST_F(TextBoxBarTest, TheColourAndFontButtonsAskForTheirPickersWithTheirFrames) {
    // The recorder counts both notifications; a second observer reads the font button's frame
    // string from the notification's dictionary under the Frame key.
    editor_test::NotificationRecorder recorder({"ShowColorPicker", "ShowFontPicker"});
    std::string frame;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        "ShowFontPicker",
        [&](const platform::Notification& n) { frame = n.object.asDictionary().at("Frame").asString(); });
    press(bar->changeColorButton());
    press(bar->changeFontButton());
    EXPECT_EQ(recorder.events().size(), 2u);
    // The frame travels as the string form of the button's rect.
    EXPECT_EQ(frame, platform::stringFromRect(bar->changeFontButton()->frame()));
}

TEST_F(TextBoxBarTest, TheColourGridOffersTheFirst20ColoursColumnByColumn) {
    const auto& colors = ToolsManager::sharedToolsManager().getColors();
    // Black, as it comes back from an archive: a hair off.
    box->configuration->setTextColor(platform::Color::fromRGBA(0.001, 0, 0.002));
    auto grid = platform::View::create<ColorPickerVC>();
    ASSERT_EQ(grid->items().size(), 20u);
    // Items run down columns of four, 52 wide on a 62 step: item 1 sits below item 0 at y 72, and
    // item 4 starts the next column at x 72.
    EXPECT_EQ(grid->items()[1]->frame(), Rect(10, 72, 52, 52));
    EXPECT_EQ(grid->items()[1]->color(), colors[1]);
    EXPECT_EQ(grid->items()[4]->frame(), Rect(72, 10, 52, 52));
    // That near-black still selects item 0, so matching allows such small differences.
    EXPECT_EQ(grid->selectedItem(), grid->items()[0]);

    // Choosing an item writes its colour to the configuration, moves the selection mark from item
    // 0 to it, and repaints the bar's colour view.
    grid->selectItemSelector(*grid->items()[6]);
    EXPECT_EQ(box->configuration->textColor(), colors[6]);
    EXPECT_TRUE(grid->items()[6]->isSelected());
    EXPECT_FALSE(grid->items()[0]->isSelected());
    EXPECT_EQ(bar->colorView()->backgroundColor(), colors[6]);

    // A colour of the table past the grid's 20 selects nothing.
    box->configuration->setTextColor(colors[25]);
    EXPECT_FALSE(platform::View::create<ColorPickerVC>()->selectedItem());
}

TEST_F(TextBoxBarTest, TheFontPickerTicksTheFontAndKeepsTheSizeOnAChoice) {
    box->configuration->setFontValue(platform::Font("HelveticaNeue", 30));
    auto picker = platform::View::create<FontPickerVC>(Rect(0, 0, 320, 400));
    auto window = platform::Window::create(Rect(0, 0, 768, 1024));
    window->addSubview(picker);
    picker->setSelectedFontTitle("HelveticaNeue");
    picker->layoutIfNeeded();
    picker->tableView()->layoutIfNeeded();
    EXPECT_EQ(picker->selectedFontIndex(), 0);
    EXPECT_EQ(picker->numberOfRowsInSection(*picker->tableView(), 0), 21);
    const auto& fonts = ToolsManager::sharedToolsManager().getFontsTitles();
    const int georgia = int(std::find(fonts.begin(), fonts.end(), "Georgia") - fonts.begin());
    auto cell = picker->cellForRowAtIndexPath(*picker->tableView(), platform::IndexPath::forRow(georgia, 0));
    // Each row shows its font's own face at 16 points, whatever the chosen size.
    EXPECT_EQ(cell->textLabel()->font(), platform::Font("Georgia", 16));

    // A row choice keeps the point size, 30, and swaps only the face; the font button shows the
    // name in that face at 15 points, and the size label is unchanged.
    picker->didSelectRowAtIndexPath(*picker->tableView(), platform::IndexPath::forRow(georgia, 0));
    EXPECT_EQ(box->configuration->fontValue(), platform::Font("Georgia", 30));
    EXPECT_EQ(bar->changeFontButton()->currentTitle(), "Georgia");
    EXPECT_EQ(bar->changeFontButton()->titleFont(), platform::Font("Georgia", 15));
    EXPECT_EQ(bar->fontSizeLabel()->text(), "30");
    EXPECT_EQ(picker->selectedFontTitle(), "Georgia");

    picker->setSelectedFontTitle("NoSuchFont");
    // A title not in the list gives kNotFound rather than a row.
    EXPECT_EQ(picker->selectedFontIndex(), platform::kNotFound);
}

} // namespace
