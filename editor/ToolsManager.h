#pragma once
// The single editing-tool state: the selected tool, each drawing tool's colour
// and size, the text boxes' tables of fonts, sizes and colours, the
// configuration the next text box starts from, the photo waiting to be
// placed, and a few facts about the screen and the editor. Nothing of it is
// stored; every launch starts from the same values with the pen selected.
//
// Main thread only, except sharedToolsManager(), which may be first called
// from any thread.

#include "model/TextBoxConfiguration.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class View;
}

namespace scribora {

enum ToolType : int {
    ToolTypePencil = 1,
    ToolTypePen = 2,
    ToolTypeMarker = 3,
    ToolTypeEraser = 4,
    ToolTypeText = 5,
    ToolTypeImage = 6,
    ToolTypeSelect = 7,
};

class ToolsManager {
public:
    static const char* const kToolChangedNotification;      // "ToolChanged"
    static const char* const kToolColorChangedNotification; // "ToolColorChanged"

    static ToolsManager& sharedToolsManager();

    // A fresh state with the start values (the shared one is made this way).
    ToolsManager();
    ToolsManager(const ToolsManager&) = delete;
    ToolsManager& operator=(const ToolsManager&) = delete;

    // Posts "ToolChanged" even when the tool stays the same.
    void setSelectedToolType(int toolType);
    int selectedToolType() const { return selectedToolType_; }
    int prevToolType() const { return prevToolType_; }

    // Colour and size of the selected tool, from its palette; tools 5 to 7
    // have neither. setToolColor posts "ToolColorChanged" in every case.
    void setToolColor(int paletteIndex);
    std::optional<platform::Color> getToolColor() const;
    void setToolSize(int sizeIndex);
    // The size cut to an integer; kNotFound for tools without a size.
    int getToolSize() const;
    // The colour's index in the selected tool's palette, or kNotFound.
    int getColorIndex(const platform::Color& color) const;

    platform::Color getPenColor() const { return penColor_; }
    platform::Color getMakerColor() const { return brushColor_; }
    platform::Color getPencilColor() const { return pencilColor_; }
    platform::Color getClearColor() const { return clearColor_; }

    const std::vector<std::string>& getFontsTitles() const { return fonts_; }
    const std::vector<std::string>& getFontsSizes() const { return sizes_; }
    const std::vector<platform::Color>& getColors() const { return colors_; }

    // A fresh default configuration becomes the last one.
    void prepareNewTextBoxConfiguration();
    // The default configuration: empty text, "HelveticaNeue" at 20, left and
    // top aligned, black.
    std::shared_ptr<TextBoxConfiguration> defaultTextBoxConfiguration() const;

    bool canEdit() const { return canEdit_; }
    void setCanEdit(bool canEdit) { canEdit_ = canEdit; }
    bool isProcessing() const { return isProcessing_; }
    void setIsProcessing(bool processing) { isProcessing_ = processing; }
    double keyboardHeight() const { return keyboardHeight_; }
    void setKeyboardHeight(double height) { keyboardHeight_ = height; }
    int currentInterfaceOrientation() const { return currentInterfaceOrientation_; }
    void setCurrentInterfaceOrientation(int orientation) { currentInterfaceOrientation_ = orientation; }

    // Not owned: the text box whose cursor moved last, if it still exists.
    std::shared_ptr<platform::View> editingTextBox() const { return editingTextBox_.lock(); }
    void setEditingTextBox(const std::shared_ptr<platform::View>& textBox) { editingTextBox_ = textBox; }

    const std::optional<platform::Image>& imageToAdd() const { return imageToAdd_; }
    void setImageToAdd(std::optional<platform::Image> image) { imageToAdd_ = std::move(image); }
    const std::optional<std::string>& imageFileToAdd() const { return imageFileToAdd_; }
    void setImageFileToAdd(std::optional<std::string> name) { imageFileToAdd_ = std::move(name); }

    // Held, not copied: a focused box's own configuration.
    const std::shared_ptr<TextBoxConfiguration>& lastTextBoxConfiguration() const {
        return lastTextBoxConfiguration_;
    }
    void setLastTextBoxConfiguration(std::shared_ptr<TextBoxConfiguration> configuration) {
        lastTextBoxConfiguration_ = std::move(configuration);
    }

private:
    void prepareFonts();

    platform::Color brushColor_;
    platform::Color penColor_;
    platform::Color pencilColor_;
    platform::Color clearColor_;
    float brushSize_ = 1;
    float penSize_ = 2;
    float pencilSize_ = 0;
    float clearSize_ = 16;
    int selectedToolType_ = ToolTypePen;
    bool canEdit_ = true;
    bool isProcessing_ = false;
    std::vector<std::string> fonts_;
    std::vector<std::string> sizes_;
    std::vector<platform::Color> colors_;
    int prevToolType_ = 0;
    int currentInterfaceOrientation_ = 0;
    std::optional<std::string> imageFileToAdd_;
    std::optional<platform::Image> imageToAdd_;
    std::weak_ptr<platform::View> editingTextBox_;
    double keyboardHeight_ = 0;
    std::shared_ptr<TextBoxConfiguration> lastTextBoxConfiguration_;
};

} // namespace scribora
