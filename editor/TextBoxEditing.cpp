/*
 * Finds the tool state's editing text box, and reads a view's cursor height, both by dynamic cast:
 * any other object gives null or 0.
 */
#include "editor/TextBoxEditing.h"

#include "editor/ToolsManager.h"
#include "platform/ui/View.h"

namespace scribora {

std::shared_ptr<TextBoxEditing> TextBoxEditing::current() {
    return std::dynamic_pointer_cast<TextBoxEditing>(ToolsManager::sharedToolsManager().editingTextBox());
}

double TextBoxEditing::cursorHeightOf(const platform::View& view) {
    const auto* box = dynamic_cast<const TextBoxEditing*>(&view);
    return box ? box->cursorHeightPosition() : 0;
}

} // namespace scribora
