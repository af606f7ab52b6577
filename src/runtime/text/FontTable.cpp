#include "runtime/text/FontTable.h"

namespace rt {

namespace {
constexpr const char* kCjk = "Noto Sans CJK JP";
}

FontChoice FontTable::lookup(const std::string& name) {
    if (name == "Edit Undo BRK") return {std::string("League Spartan, DejaVu Sans, ") + kCjk, true};
    if (name == "OpenDyslexic") return {std::string("OpenDyslexic, DejaVu Sans, ") + kCjk, false};
    if (name == "_sans" || name.empty()) return {std::string("DejaVu Sans, ") + kCjk, false};
    if (name == "_serif") return {std::string("DejaVu Serif, ") + kCjk, false};
    if (name == "_typewriter") return {std::string("DejaVu Sans Mono, ") + kCjk, false};
    // A family list must not be able to smuggle in other list entries or style words.
    std::string clean;
    for (char c : name)
        if (c != ',' && c != ';') clean += c;
    return {clean + ", DejaVu Sans, " + kCjk, false};
}

}  // namespace rt
