#pragma once
// The photo album on this system: the "Scribora" subfolder of the user's
// pictures folder (platform::picturesLocation, which the photo picker reads).

#include <optional>
#include <string>

namespace scribora {

class PicturesFolder {
public:
    PicturesFolder() = delete;

    static constexpr const char* kSubfolder = "Scribora";

    // The pictures folder's "Scribora" subfolder (not created); none when no
    // home can be found.
    static std::optional<std::string> albumFolder();
    // A path in `folder` for `name` that names no file yet: "name.jpg",
    // then "name 2.jpg", "name 3.jpg"...
    static std::string uniquePath(const std::string& folder, const std::string& name);
};

} // namespace scribora
