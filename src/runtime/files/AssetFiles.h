#pragma once
// The files of the application package, below one root folder: the one set for the
// current host, else its assets-dir setting, else the `assets` folder next to the program (or one level up), else the
// one in the source tree. Only relative paths that stay inside the root are served: a path that is absolute, holds
// "..", or leads out of the root through a link is refused.
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class AssetFiles {
public:
    static std::string root();
    // Sets the current host's root (start-up, tests); an empty text returns to the default
    // search. Throws std::logic_error without a current host.
    static void setRoot(std::string dir);

    // The real path of a package file, or an empty text with `error` filled.
    [[nodiscard]] static std::string resolve(const std::string& relative, std::string* error = nullptr);

    // Immediate reads, for start-up code that needs its data at once.
    [[nodiscard]] static bool readText(const std::string& relative, std::string& out, std::string* error = nullptr);
    [[nodiscard]] static bool readBytes(const std::string& relative, std::vector<uint8_t>& out,
                                        std::string* error = nullptr);
};

}  // namespace rt
