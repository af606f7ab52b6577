/*
 * Finds the package's root folder and reads files below it. Both read functions pass through
 * resolve(), which checks the text of the path first and its real location on disk afterwards.
 * Failures come back as an empty path or false, with the reason in the optional error text.
 */
#include "runtime/files/AssetFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/host/Host.h"
#include "runtime/settings/Settings.h"

namespace rt {

namespace fs = std::filesystem;

namespace {
// Kept in the host's state, so a root set for one host does not affect another.
struct ChosenRoot {
    std::string dir;
};

std::string searchRoot() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Next to the program, or up to two folders above it (build trees).
        fs::path dir = exe.parent_path();
        // For /app/build/bin/game this tries /app/build/bin/assets, /app/build/assets and
        // /app/assets, in that order.
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            if (fs::is_directory(dir / "assets", ec)) return (dir / "assets").string();
        }
    }
    return RT_SOURCE_ASSETS;
}
}  // namespace

std::string AssetFiles::root() {
    // The host's root and its setting are read on each call, so changes take effect at once; only
    // the search result below is cached.
    if (Host* host = Host::current()) {
        const std::string& chosen = host->state<ChosenRoot>().dir;
        if (!chosen.empty()) return chosen;
        if (const Settings* s = host->settings()) {
            std::string d = s->get("assets-dir");
            if (!d.empty()) return d;
        }
    }
    // The program's place does not change while it runs: searched once.
    static const std::string found = searchRoot();
    return found;
}

void AssetFiles::setRoot(std::string dir) {
    Host::require("AssetFiles::setRoot").state<ChosenRoot>().dir = std::move(dir);
}

std::string AssetFiles::resolve(const std::string& relative, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    if (relative.empty()) return refuse("empty file path");
    // System calls end a path at a NUL, so the path opened would differ from the one checked.
    if (relative.find('\0') != std::string::npos) return refuse("invalid file path");
    fs::path rel(relative);
    // Joining an absolute path onto the base would discard the base altogether.
    if (rel.is_absolute() || relative[0] == '/' || relative[0] == '\\')
        return refuse("absolute file paths are refused: " + relative);
    // Compares whole components, so a name such as "a..b" is accepted.
    for (const auto& part : rel) {
        if (part == "..") return refuse("file paths with \"..\" are refused: " + relative);
    }
    std::error_code ec;
    fs::path base = fs::canonical(root(), ec);
    if (ec) return refuse("the assets folder " + root() + " cannot be read");
    // canonical() needs an existing path, so a missing file ends here.
    fs::path full = fs::canonical(base / rel, ec);
    if (ec) return refuse("file not found: " + relative);
    // After every link is followed, the file must still lie inside the root.
    auto r = full.lexically_relative(base);
    // With base /app/assets, a file in /app/assets2 gives "../assets2/..." and is refused, which a
    // plain text prefix test would miss.
    if (r.empty() || *r.begin() == ".." || r.is_absolute())
        return refuse("file paths leading out of the assets folder are refused: " + relative);
    // The root itself, asked for as ".", passes the test above and is stopped here as a folder.
    if (!fs::is_regular_file(full, ec)) return refuse("not a file: " + relative);
    return full.string();
}

// On failure `out` keeps its earlier content.
bool AssetFiles::readText(const std::string& relative, std::string& out, std::string* error) {
    std::string path = resolve(relative, error);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + relative;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool AssetFiles::readBytes(const std::string& relative, std::vector<uint8_t>& out, std::string* error) {
    std::string text;
    if (!readText(relative, text, error)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace rt
