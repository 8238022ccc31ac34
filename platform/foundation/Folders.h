#pragma once
// The application's home root and the device's three folders inside it:
// Documents/, Library/ and Library/Caches/. The home defaults to
// $XDG_DATA_HOME/scribora (~/.local/share/scribora); the app's --home DIR and
// tests (setHome with a temporary folder) choose another.
//
// The getters are safe from any thread and return absolute paths without a
// trailing slash.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class Folders {
public:
    static std::string defaultHome();
    // Changes the home root (made absolute). Does not create anything.
    static void setHome(const std::string& path);
    // Whether setHome chose the home (else the default is used); resetHome
    // goes back to the default.
    static bool isHomeSet();
    static void resetHome();

    static std::string homeFolder();
    static std::string documentsFolder();
    static std::string libraryFolder();
    static std::string cachesFolder();
    static std::string preferencesFolder(); // Library/Preferences

    // Creates the home and its folders with parents. Logs and returns false
    // when one cannot be made.
    static bool createAll();

    // The value of "--home DIR" or "--home=DIR" among the arguments. Sets
    // `error` (and returns nothing) when the option has no value.
    static std::optional<std::string> homeFromArguments(const std::vector<std::string>& arguments,
                                                        std::string* error = nullptr);
};

} // namespace platform
