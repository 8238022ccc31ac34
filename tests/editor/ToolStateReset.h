#pragma once
// Puts the shared tool state back to a fresh launch's colours and sizes with
// the pen selected, so tests that drive the editor bar and panels start alike.

#include "editor/ToolsManager.h"

namespace editor_test {

inline void resetToolState() {
    struct Start {
        int tool;
        int colorIndex;
        int sizeIndex;
    };
    auto& tools = scribora::ToolsManager::sharedToolsManager();
    for (const Start& start : {Start{scribora::ToolTypePencil, 0, 0}, Start{scribora::ToolTypeMarker, 1, 1},
                               Start{scribora::ToolTypeEraser, 0, 0}, Start{scribora::ToolTypePen, 1, 2}}) {
        tools.setSelectedToolType(start.tool);
        tools.setToolColor(start.colorIndex);
        tools.setToolSize(start.sizeIndex);
    }
    tools.setCanEdit(true);
    tools.setIsProcessing(false);
}

} // namespace editor_test
