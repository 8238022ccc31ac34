#pragma once
// Class-wide helpers shared across the application: blend factors per tool,
// the pen and marker palettes, eraser sizes, aspect fit, the library's and
// the share stamp's date texts, and the looks of the pack-state buttons.

#include "platform/foundation/Date.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

namespace scribora {

class TarvelUtils {
public:
    TarvelUtils() = delete;

    // Sets the painting surface's blend factors for a tool; other tools leave
    // the current blend function unchanged. Needs a current GL context.
    static void setBlendModeForToolType(int toolType);

    // Palettes. An index outside a palette gives none.
    static std::optional<platform::Color> getColorByIndex(int index);
    static int getIndexByColor(const platform::Color& color);
    static std::optional<platform::Color> getPenColorByIndex(int index);
    static int getPenIndexByColor(const platform::Color& color);
    static int markerColorCount();
    static int penColorCount();

    // Eraser sizes 16, 32, 64 for indices 0, 1, 2; kNotFound otherwise.
    static int getClearSizeByIndex(int index);
    static int getClearIndexBySize(int size);

    // Fits a size into bounds keeping its aspect; never enlarges.
    static platform::Size getSize(platform::Size size, platform::Size withAspectRationToSize);

    // "Today, 9:05 AM", "Yesterday, 9:05 AM" or "Dec 13, 2012, 9:05 AM".
    static std::string getActualDateStringFromDate(platform::Date date);
    // "2012-12-13 - 9-05": the stamp in the names of shared files.
    static std::string getFormatedDateStringForSharingFromDate(platform::Date date);

    // Pack-state buttons: 0 not installed, 2 downloading, 3 installed.
    static std::string getTitleForButtonWithInAppState(int state);
    static platform::Size getSizeForButtonWithInAppState(int state);
};

} // namespace scribora
