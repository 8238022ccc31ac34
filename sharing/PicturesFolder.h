#pragma once
// The user's pictures folder, the Linux stand-in for the photo album:
// XDG_PICTURES_DIR from the environment or from the user's user-dirs.dirs,
// else ~/Pictures; the application saves into its "Scribora" subfolder.

#include <optional>
#include <string>

namespace scribora {

class PicturesFolder {
public:
    PicturesFolder() = delete;

    static constexpr const char* kSubfolder = "Scribora";

    // The pictures folder itself; none when no home can be found.
    static std::optional<std::string> picturesFolder();
    // Its "Scribora" subfolder (not created).
    static std::optional<std::string> albumFolder();
    // A path in `folder` for `name` that names no file yet: "name.jpg",
    // then "name 2.jpg", "name 3.jpg"...
    static std::string uniquePath(const std::string& folder, const std::string& name);
};

} // namespace scribora
