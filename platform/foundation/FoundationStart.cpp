#include "platform/foundation/FoundationStart.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/Settings.h"

namespace platform {

bool startFoundation(const std::vector<std::string>& arguments, std::string* error) {
    std::string argumentError;
    auto home = Folders::homeFromArguments(arguments, &argumentError);
    if (!argumentError.empty()) {
        if (error) {
            *error = argumentError;
        }
        return false;
    }
    if (home) {
        Folders::setHome(*home);
    }
    if (!Folders::createAll()) {
        if (error) {
            *error = "cannot create the home folder " + Folders::homeFolder();
        }
        return false;
    }
    // A damaged settings file is logged and leaves the defaults; not fatal.
    Settings::shared().loadFromHome();
    return true;
}

} // namespace platform
