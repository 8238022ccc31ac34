// The tool state: start values, per-tool colours and sizes from the palettes,
// the text tables, the default text-box configuration and its events.

#include "editor/ToolsManager.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/NotFound.h"
#include "platform/ui/View.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace scribora;
using platform::Color;
using platform::kNotFound;

namespace {

// The fixture makes its own ToolsManager and not the shared singleton, so these tests start from a
// fresh launch and leave the shared state untouched.
class ToolsManagerTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;
    ToolsManager tools; // a fresh launch's state
};

// This turns 0–255 components into the 0–1 range that fromRGBA takes, with alpha 1.
Color rgb255(int r, int g, int b) {
    return Color::fromRGBA(r / 255.0, g / 255.0, b / 255.0, 1);
}

} // namespace

TEST_F(ToolsManagerTest, AFreshLaunchStartsWithThePenAndTheStartSizesAndColours) {
    EXPECT_EQ(tools.selectedToolType(), ToolTypePen);
    // prevToolType is 0 until a tool has been selected.
    EXPECT_EQ(tools.prevToolType(), 0);
    EXPECT_EQ(tools.getToolSize(), 2);
    EXPECT_EQ(tools.getPenColor(), rgb255(0, 15, 85));
    EXPECT_EQ(tools.getMakerColor(), rgb255(128, 170, 45));
    EXPECT_EQ(tools.getPencilColor(), rgb255(0, 0, 0));
    EXPECT_EQ(tools.getClearColor(), rgb255(0, 144, 255));
    EXPECT_TRUE(tools.canEdit());
    EXPECT_FALSE(tools.isProcessing());
    EXPECT_EQ(tools.keyboardHeight(), 0);
    EXPECT_EQ(tools.currentInterfaceOrientation(), 0);
    EXPECT_FALSE(tools.imageToAdd());
    EXPECT_FALSE(tools.imageFileToAdd());
    EXPECT_FALSE(tools.editingTextBox());

    struct Start {
        int tool;
        int size;
    };
    for (const Start& start :
         {Start{ToolTypeMarker, 1}, Start{ToolTypeEraser, 16}, Start{ToolTypePencil, 0}}) {
        tools.setSelectedToolType(start.tool);
        EXPECT_EQ(tools.getToolSize(), start.size) << "tool " << start.tool;
    }
}

TEST_F(ToolsManagerTest, SelectingAToolPostsEveryTimeAndRemembersThePreviousOne) {
    editor_test::NotificationRecorder recorder{"ToolChanged"};
    tools.setSelectedToolType(ToolTypeMarker);
    EXPECT_EQ(tools.prevToolType(), ToolTypePen);
    tools.setSelectedToolType(ToolTypeMarker);
    // Selecting the tool that is already selected still posts and still makes it the previous
    // tool.
    EXPECT_EQ(tools.prevToolType(), ToolTypeMarker);
    EXPECT_EQ(tools.selectedToolType(), ToolTypeMarker);
    EXPECT_EQ(recorder.count("ToolChanged"), 2u);
}

TEST_F(ToolsManagerTest, EachDrawingToolTakesItsColourAndSizeFromItsOwnPalette) {
    struct Case {
        int tool;
        int colorIndex;
        Color color;
        int sizeIndex;
        int size;
    };
    // For the pencil, pen and marker, the size equals its index. The eraser maps index 2 to 64.
    // Each colour maps back to its index through getColorIndex for the selected tool.
    const Case cases[] = {
        {ToolTypePencil, 7, rgb255(255, 0, 0), 3, 3},
        {ToolTypePen, 7, rgb255(255, 0, 0), 8, 8},
        {ToolTypeMarker, 4, rgb255(255, 0, 0), 5, 5},
        {ToolTypeEraser, 2, rgb255(255, 108, 0), 2, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        tools.setSelectedToolType(c.tool);
        tools.setToolColor(c.colorIndex);
        tools.setToolSize(c.sizeIndex);
        EXPECT_EQ(tools.getToolColor(), c.color);
        EXPECT_EQ(tools.getColorIndex(c.color), c.colorIndex);
        EXPECT_EQ(tools.getToolSize(), c.size);
    }
    // Each tool kept its own colour.
    EXPECT_EQ(tools.getPencilColor(), rgb255(255, 0, 0));
    EXPECT_EQ(tools.getPenColor(), rgb255(255, 0, 0));
    EXPECT_EQ(tools.getMakerColor(), rgb255(255, 0, 0));
    EXPECT_EQ(tools.getClearColor(), rgb255(255, 108, 0));
    // The pen palette's white is no marker colour.
    tools.setSelectedToolType(ToolTypeMarker);
    // getColorIndex searches only the selected tool's palette, so a colour from the pen palette
    // gives kNotFound.
    EXPECT_EQ(tools.getColorIndex(Color::white()), kNotFound);
}

TEST_F(ToolsManagerTest, ToolsWithoutColourOrSizeLeaveTheStateAloneButStillReport) {
    editor_test::NotificationRecorder recorder{"ToolColorChanged"};
    // The text, image and select tools ignore the colour and size setters and report no colour and
    // kNotFound. The colour setter still posts each time, which gives the three posts counted
    // below.
    for (int tool : {ToolTypeText, ToolTypeImage, ToolTypeSelect}) {
        SCOPED_TRACE(tool);
        tools.setSelectedToolType(tool);
        tools.setToolColor(3);
        tools.setToolSize(5);
        EXPECT_FALSE(tools.getToolColor());
        EXPECT_EQ(tools.getToolSize(), kNotFound);
        EXPECT_EQ(tools.getColorIndex(Color::black()), kNotFound);
    }
    EXPECT_EQ(recorder.count("ToolColorChanged"), 3u);
    EXPECT_EQ(tools.getPenColor(), rgb255(0, 15, 85));
    EXPECT_EQ(tools.getMakerColor(), rgb255(128, 170, 45));

    // An index outside the palette keeps the tool's colour.
    tools.setSelectedToolType(ToolTypeMarker);
    // Index 6 lies outside the marker palette, so the colour stays, but the setter still posts
    // once more.
    tools.setToolColor(6);
    EXPECT_EQ(tools.getMakerColor(), rgb255(128, 170, 45));
    EXPECT_EQ(recorder.count("ToolColorChanged"), 4u);
}

TEST_F(ToolsManagerTest, TheTextTablesHoldTheFontsSizesAndColours) {
    const auto& fonts = tools.getFontsTitles();
    ASSERT_EQ(fonts.size(), 21u);
    EXPECT_EQ(fonts[0], "HelveticaNeue");
    EXPECT_EQ(fonts[10], "Papyrus");
    EXPECT_EQ(fonts[16], "Catorze27Style1-Medium");
    EXPECT_EQ(fonts[20], "Liana");

    const auto& sizes = tools.getFontsSizes();
    ASSERT_EQ(sizes.size(), 21u);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Font sizes run from 12 in steps of 2, so the 21 entries cover 12 to 52, stored as
        // strings.
        EXPECT_EQ(sizes[i], std::to_string(12 + 2 * i));
    }

    const auto& colors = tools.getColors();
    ASSERT_EQ(colors.size(), 36u);
    EXPECT_EQ(colors[0], Color::fromRGBA(0, 0, 0, 1));
    EXPECT_EQ(colors[19], Color::fromRGBA(0.984, 0.388, 0.090, 1));
    EXPECT_EQ(colors[25], Color::fromRGBA(1.000, 0.967, 0.002, 1));
    EXPECT_EQ(colors[35], Color::fromRGBA(0.996, 0.996, 0.996, 1));
    for (const auto& color : colors) {
        EXPECT_EQ(color.alpha, 1.0);
    }
}

TEST_F(ToolsManagerTest, TheDefaultTextBoxConfigurationAndItsReplacement) {
    // Before any box exists, lastTextBoxConfiguration already holds the defaults: HelveticaNeue
    // 20, black, with both alignments 0 and empty text.
    const auto first = tools.lastTextBoxConfiguration();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textValue(), std::string());
    ASSERT_TRUE(first->fontValue());
    EXPECT_EQ(first->fontValue()->name(), "HelveticaNeue");
    EXPECT_EQ(first->fontValue()->pointSize(), 20);
    EXPECT_EQ(first->textAligmentValue(), 0);
    EXPECT_EQ(first->textVerticalAligmentValue(), 0);
    EXPECT_EQ(first->textColor(), Color::black());

    // A box's own configuration is held, not copied; a fresh default replaces it.
    auto own = std::make_shared<TextBoxConfiguration>();
    tools.setLastTextBoxConfiguration(own);
    // The same pointer comes back, so changes to a box's own configuration show up in what the
    // next box copies.
    EXPECT_EQ(tools.lastTextBoxConfiguration(), own);
    tools.prepareNewTextBoxConfiguration();
    // prepareNewTextBoxConfiguration makes a new object each time, differing from both earlier
    // ones but holding the same default font.
    EXPECT_NE(tools.lastTextBoxConfiguration(), own);
    EXPECT_NE(tools.lastTextBoxConfiguration(), first);
    EXPECT_EQ(tools.lastTextBoxConfiguration()->fontValue(), first->fontValue());
}

TEST_F(ToolsManagerTest, TheEditingTextBoxIsNotOwned) {
    auto box = platform::View::create(platform::Rect(0, 0, 10, 10));
    tools.setEditingTextBox(box);
    EXPECT_EQ(tools.editingTextBox(), box);
    // ToolsManager does not keep the box alive: once the only owner is reset, editingTextBox()
    // returns empty.
    box.reset();
    EXPECT_FALSE(tools.editingTextBox());
}
