#pragma once
// Reads JSON art files into the plain art data and checks everything a file can get
// wrong: unknown keys and symbol references, reference cycles, spans and labels outside
// the frames, unknown script operations, numbers that are not numbers or out of range.
// Art files hold data only; frame scripts come from a closed vocabulary.
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/artlib/ArtData.h"
#include "runtime/artlib/ArtError.h"

namespace rt::art {

class ArtLoader {
public:
    // Parses one file's text into `into`; `fileName` names the file in error messages.
    // Throws ArtError. References to symbols of other files are checked by `check`.
    static void parse(std::string_view text, const std::string& fileName, ArtLibraryData& into);
    static void loadFile(const std::filesystem::path& file, ArtLibraryData& into);
    // Every "*.json" file of the folder, in name order, then `check`.
    static ArtLibraryData loadDirectory(const std::filesystem::path& dir);
    // Whole-library checks: unknown symbol references, cycles, bitmap files present
    // (when `artDir` is given).
    static void check(const ArtLibraryData& lib, const std::filesystem::path& artDir = {});

    static constexpr int MAX_FRAMES = 10000;
    static constexpr size_t MAX_FILE_BYTES = 32u << 20;
};

}  // namespace rt::art
