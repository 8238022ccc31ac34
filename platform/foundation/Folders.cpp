/*
 * Resolves the application's home root and the folders beneath it. A mutex-guarded override
 * chooses the home, and while it is empty every getter falls back to defaultHome, which reads the
 * environment on each call. Caches and Preferences build on libraryFolder. homeFromArguments only
 * parses, and its caller hands the result to setHome.
 */
#include "platform/foundation/Folders.h"

#include "platform/foundation/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex gHomeMutex;
std::string gHome; // empty: the default

// Copies the override while holding the lock, then computes the default outside it, because
// defaultHome reads only the environment.
std::string currentHome() {
    {
        std::lock_guard lock(gHomeMutex);
        if (!gHome.empty()) {
            return gHome;
        }
    }
    return Folders::defaultHome();
}

std::string joined(const std::string& base, const char* part) {
    return (fs::path(base) / part).string();
}

} // namespace

std::string Folders::defaultHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored, so XDG_DATA_HOME=data falls through to
    // $HOME/.local/share/scribora.
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
        return (fs::path(dataHome) / "scribora").string();
    }
    const char* home = std::getenv("HOME");
    // Without HOME, the default home goes under the system temporary folder.
    fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return (base / ".local" / "share" / "scribora").string();
}

void Folders::setHome(const std::string& path) {
    if (path.empty()) {
        resetHome();
        return;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // When absolute() fails, the path is kept as given. For example, /tmp/a/../b/ normalises to
    // /tmp/b/, and the loop then drops the slash; the size check keeps a bare "/".
    std::string normal = (ec ? fs::path(path) : absolute).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    std::lock_guard lock(gHomeMutex);
    gHome = normal;
}

bool Folders::isHomeSet() {
    std::lock_guard lock(gHomeMutex);
    return !gHome.empty();
}

void Folders::resetHome() {
    std::lock_guard lock(gHomeMutex);
    gHome.clear();
}

std::string Folders::homeFolder() {
    return currentHome();
}
std::string Folders::documentsFolder() {
    return joined(currentHome(), "Documents");
}
std::string Folders::libraryFolder() {
    return joined(currentHome(), "Library");
}
std::string Folders::cachesFolder() {
    return joined(libraryFolder(), "Caches");
}
std::string Folders::preferencesFolder() {
    return joined(libraryFolder(), "Preferences");
}

bool Folders::createAll() {
    bool ok = true;
    // Preferences is not created here, although create_directories would still make Library when
    // it makes Caches.
    for (const auto& folder : {homeFolder(), documentsFolder(), libraryFolder(), cachesFolder()}) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // is_directory catches a path that exists but is not a folder even when no error code was
        // set.
        if (ec || !fs::is_directory(folder)) {
            log("Can't create folder " + folder + ": " + (ec ? ec.message() : "not a folder"));
            ok = false;
        }
    }
    return ok;
}

std::optional<std::string> Folders::homeFromArguments(const std::vector<std::string>& arguments,
                                                      std::string* error) {
    std::optional<std::string> home;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--home") {
            // An empty next argument counts as missing. A later --home replaces an earlier one, so
            // "--home a --home=b" gives b.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                if (error) {
                    *error = "--home needs a folder";
                }
                return std::nullopt;
            }
            home = arguments[++i];
        } else if (argument.rfind("--home=", 0) == 0) {
            // 7 is the length of "--home=", so the prefix with nothing after it has no value.
            if (argument.size() == 7) {
                if (error) {
                    *error = "--home needs a folder";
                }
                return std::nullopt;
            }
            home = argument.substr(7);
        }
    }
    return home;
}

} // namespace platform
