#include "editor/TextBoxEditing.h"

#include "editor/ToolsManager.h"
#include "platform/ui/View.h"

namespace scribora {

std::shared_ptr<TextBoxEditing> TextBoxEditing::current() {
    return std::dynamic_pointer_cast<TextBoxEditing>(ToolsManager::sharedToolsManager().editingTextBox());
}

} // namespace scribora
