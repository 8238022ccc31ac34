#pragma once
// A photo chosen by the user becomes the picture waiting to be placed: read
// with a bound on its size, turned upright by its orientation, fitted into a
// page (768 × 960, never enlarged), drawn at the screen's scale, stored as a
// "%f-image" file in the Library folder and handed to the tool state with
// "Tap to place image". A file that is not a picture, is too large or cannot
// be stored is reported and leaves the tool state as it was.

#include "platform/foundation/ScreenBlock.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace scribora {

class PhotoIntake {
public:
    static constexpr platform::Size kPageSize{768, 960};
    static const char* const kProcessingMessage; // "Processing photo..."
    static const char* const kTapToPlaceMessage; // "Tap to place image"

    enum class Result { Stored, Unreadable, NotAPicture, TooLarge, StoreFailed };

    struct Prepared {
        Result result = Result::Unreadable;
        platform::Image image;
        std::optional<std::string> fileName; // set when stored
    };

    // Read, upright, fitted and drawn at the scale; nothing stored. Any thread.
    static Prepared preparePhoto(const std::string& path, double screenScale);
    // As above, then stored in the Library folder. Any thread.
    static Prepared processPhoto(const std::string& path, double screenScale);
    // Main thread: blocks the screen, does the work in the background and on
    // the main thread hands the picture to the tool state (or reports why not).
    static void intakePhoto(const std::string& path);
    // Hands a processed photo over on the main thread.
    static void finishIntake(const Prepared& prepared, platform::ScreenBlock block);

    // What the user is told when a photo cannot be taken.
    static std::string messageFor(Result result);
};

} // namespace scribora
