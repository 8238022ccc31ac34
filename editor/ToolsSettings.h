#pragma once
// A panel that the editor bar drops for a drawing tool: it is told the tool
// before it drops, and rebuilds itself from the tool state.

#include "platform/ui/View.h"

namespace scribora {

class ToolsSettings : public platform::View {
public:
    using View::View;

    virtual void setToolType(int toolType) = 0;
};

} // namespace scribora
