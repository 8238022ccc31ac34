/*
 * Holds the process-wide editing-tool state behind a singleton made on first use. The constructor
 * takes the four drawing tools' start colours from the palette helpers, then builds the text-box
 * tables and the default text-box configuration, which reads those tables. The colour and size
 * setters and getters switch on selectedToolType_ and touch only the selected tool's field, so a
 * tool must be selected before its colour or size is set. Tool and colour changes are announced
 * through the default notification centre; size changes are not.
 */
#include "editor/ToolsManager.h"

#include "model/TarvelUtils.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"

#include <string>

namespace scribora {

using platform::Color;

const char* const ToolsManager::kToolChangedNotification = "ToolChanged";
const char* const ToolsManager::kToolColorChangedNotification = "ToolColorChanged";

namespace {

// Size rows run from 12 in steps of 2, so the 21 rows cover 12 to 52.
constexpr int kFontSizeCount = 21;
// Row 0 of kFontNames, the first face in the table.
constexpr int kDefaultFontRow = 0;
// Row 4 of the size table is 12 + 2 × 4 = 20 points, the default configuration's size.
constexpr int kDefaultFontSizeRow = 4;

// Red, green, blue of the text colours; the picker offers the first 20.
constexpr double kTextColors[36][3] = {
    {0.000, 0.000, 0.000}, {1.000, 1.000, 1.000}, {0.769, 0.784, 0.796}, {0.451, 0.467, 0.502},
    {0.808, 0.988, 0.980}, {0.341, 0.863, 0.984}, {0.035, 0.553, 0.988}, {0.039, 0.192, 0.706},
    {0.047, 0.075, 0.290}, {0.384, 0.263, 0.290}, {0.035, 0.486, 0.290}, {0.047, 0.737, 0.290},
    {0.004, 0.318, 0.165}, {0.035, 0.184, 0.165}, {0.984, 0.847, 0.110}, {0.992, 0.910, 0.663},
    {0.914, 0.749, 0.357}, {0.984, 0.161, 0.337}, {0.851, 0.090, 0.094}, {0.984, 0.388, 0.090},
    {0.741, 0.224, 0.090}, {0.584, 0.114, 0.051}, {0.294, 0.027, 0.031}, {0.157, 0.122, 0.055},
    {0.635, 0.000, 1.000}, {1.000, 0.967, 0.002}, {0.000, 1.000, 0.729}, {0.000, 0.525, 1.000},
    {0.376, 1.000, 0.004}, {1.000, 0.522, 0.714}, {0.839, 0.490, 0.890}, {1.000, 0.969, 0.890},
    {0.078, 0.867, 0.996}, {0.569, 0.475, 0.996}, {0.875, 0.953, 0.427}, {0.996, 0.996, 0.996},
};

// Rows 11 to 20 are the faces that come with the application's resources.
const char* const kFontNames[] = {
    "HelveticaNeue",
    "Verdana",
    "Georgia",
    "Futura-Medium",
    "CourierNewPSMT",
    "Copperplate",
    "Baskerville",
    "Chalkduster",
    "MarkerFelt-Wide",
    "Noteworthy-Light",
    "Papyrus",
    "Velmarque",
    "Barrez-Italic",
    "ZubiloShadow",
    "PressureDrop2D",
    "CoreNarae",
    "Catorze27Style1-Medium",
    "UrbixrgDot-Light",
    "Kelmorhand",
    "Jeyran-Medium",
    "Liana",
};

// A palette lookup that yields nothing falls back to black, so every colour field starts with a
// value.
Color paletteColor(std::optional<Color> color) {
    return color.value_or(Color::black());
}

} // namespace

ToolsManager& ToolsManager::sharedToolsManager() {
    // A function-local static is made once, under the runtime's lock.
    static ToolsManager shared;
    return shared;
}

// Brush and eraser colours come from the general palette and pen and pencil from the pen palette.
// The eraser's start size comes from index 0 of the eraser sizes, replacing the in-class 16; the
// other sizes keep their in-class defaults.
ToolsManager::ToolsManager()
    : brushColor_(paletteColor(TarvelUtils::getColorByIndex(1))),
      penColor_(paletteColor(TarvelUtils::getPenColorByIndex(1))),
      pencilColor_(paletteColor(TarvelUtils::getPenColorByIndex(0))),
      clearColor_(paletteColor(TarvelUtils::getColorByIndex(0))),
      clearSize_(float(TarvelUtils::getClearSizeByIndex(0))) {
    // Must run before the default configuration is made, which indexes fonts_, sizes_ and colors_;
    // before this call those vectors are empty.
    prepareFonts();
    prepareNewTextBoxConfiguration();
}

void ToolsManager::setSelectedToolType(int toolType) {
    // Recorded on every call, so selecting the same tool twice leaves prevToolType_ equal to the
    // current tool.
    prevToolType_ = selectedToolType_;
    selectedToolType_ = toolType;
    platform::NotificationCenter::defaultCenter().postNotificationName(kToolChangedNotification);
}

// Pencil and pen read the pen palette, marker and eraser the general palette. With the pencil
// selected, setToolColor(3) sets pencilColor_ to the pen palette's entry 3 if it has one. Any
// other tool changes nothing.
void ToolsManager::setToolColor(int paletteIndex) {
    // An index outside the palette keeps the colour the tool had.
    auto take = [](Color& field, std::optional<Color> color) {
        if (color) {
            field = *color;
        }
    };
    switch (selectedToolType_) {
    case ToolTypePencil:
        take(pencilColor_, TarvelUtils::getPenColorByIndex(paletteIndex));
        break;
    case ToolTypePen:
        take(penColor_, TarvelUtils::getPenColorByIndex(paletteIndex));
        break;
    case ToolTypeMarker:
        take(brushColor_, TarvelUtils::getColorByIndex(paletteIndex));
        break;
    case ToolTypeEraser:
        take(clearColor_, TarvelUtils::getColorByIndex(paletteIndex));
        break;
    default:
        break;
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(kToolColorChangedNotification);
}

std::optional<Color> ToolsManager::getToolColor() const {
    switch (selectedToolType_) {
    case ToolTypePencil:
        return pencilColor_;
    case ToolTypePen:
        return penColor_;
    case ToolTypeMarker:
        return brushColor_;
    case ToolTypeEraser:
        return clearColor_;
    default:
        return std::nullopt;
    }
}

// Pencil, pen and marker store the index itself as their size (5 becomes 5.0f), so getToolSize
// hands the same index back.
void ToolsManager::setToolSize(int sizeIndex) {
    switch (selectedToolType_) {
    case ToolTypePencil:
        pencilSize_ = float(sizeIndex);
        break;
    case ToolTypePen:
        penSize_ = float(sizeIndex);
        break;
    case ToolTypeMarker:
        brushSize_ = float(sizeIndex);
        break;
    case ToolTypeEraser:
        // Only the eraser maps its index to a size, so for it getToolSize returns the mapped size,
        // not the index it was set with.
        clearSize_ = float(TarvelUtils::getClearSizeByIndex(sizeIndex));
        break;
    default:
        break;
    }
}

int ToolsManager::getToolSize() const {
    switch (selectedToolType_) {
    case ToolTypePencil:
        return int(pencilSize_);
    case ToolTypePen:
        return int(penSize_);
    case ToolTypeMarker:
        return int(brushSize_);
    case ToolTypeEraser:
        return int(clearSize_);
    default:
        return platform::kNotFound;
    }
}

// Uses the same palette split as setToolColor, so an index found here can be passed back to
// setToolColor for the same tool.
int ToolsManager::getColorIndex(const Color& color) const {
    switch (selectedToolType_) {
    case ToolTypePencil:
    case ToolTypePen:
        return TarvelUtils::getPenIndexByColor(color);
    case ToolTypeMarker:
    case ToolTypeEraser:
        return TarvelUtils::getIndexByColor(color);
    default:
        return platform::kNotFound;
    }
}

void ToolsManager::prepareNewTextBoxConfiguration() {
    lastTextBoxConfiguration_ = defaultTextBoxConfiguration();
}

// A new object on every call; the text box that receives it can change it without touching any
// other configuration.
std::shared_ptr<TextBoxConfiguration> ToolsManager::defaultTextBoxConfiguration() const {
    auto configuration = std::make_shared<TextBoxConfiguration>();
    configuration->setTextValue(std::string());
    configuration->setFontValue(
        platform::Font(fonts_[kDefaultFontRow], std::stod(sizes_[kDefaultFontSizeRow])));
    configuration->setTextAligmentValue(0);
    configuration->setTextVerticalAligmentValue(0);
    configuration->setTextColor(colors_[0]);
    return configuration;
}

// Each table is replaced rather than appended to, so a second call leaves the same contents.
// colors_ gets all 36 rows of kTextColors, each with alpha 1.
void ToolsManager::prepareFonts() {
    fonts_.assign(std::begin(kFontNames), std::end(kFontNames));
    sizes_.clear();
    for (int row = 0; row < kFontSizeCount; ++row) {
        // The last row, 20, gives "52".
        sizes_.push_back(std::to_string(12 + 2 * row));
    }
    colors_.clear();
    for (const auto& rgb : kTextColors) {
        colors_.push_back(Color::fromRGBA(rgb[0], rgb[1], rgb[2], 1.0));
    }
}

} // namespace scribora
