#pragma once
// Splitting, joining, trimming and lower-casing text. Header-only and free of the game's
// libraries, so that every layer may use it: the lockstep core, the local backend and the
// screens alike.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace strings {

// The fields between the separators, empty ones kept: n separators give n + 1 fields, so
// "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""} and "" gives {""}. An empty separator
// leaves the text whole. The views point into `text`.
inline std::vector<std::string_view> splitViews(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> out;
    if (sep.empty()) {
        out.push_back(text);
        return out;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
}

inline std::vector<std::string_view> splitViews(std::string_view text, char sep) {
    return splitViews(text, std::string_view(&sep, 1));
}

// As splitViews, with fields of their own.
inline std::vector<std::string> split(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> views = splitViews(text, sep);
    return std::vector<std::string>(views.begin(), views.end());
}

inline std::vector<std::string> split(std::string_view text, char sep) {
    return split(text, std::string_view(&sep, 1));
}

// As split, without the empty fields: "a;;b;" gives {"a", "b"} and "" gives {}.
inline std::vector<std::string> splitNonEmpty(std::string_view text, char sep) {
    std::vector<std::string> out;
    for (std::string_view field : splitViews(text, sep))
        if (!field.empty()) out.emplace_back(field);
    return out;
}

// The parts with the separator between them: the inverse of split.
template <class Parts>
std::string join(const Parts& parts, std::string_view sep) {
    std::string out;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) out += sep;
        out += part;
        first = false;
    }
    return out;
}

// The text with its ASCII letters in lower case; other bytes (UTF-8 included) unchanged.
inline std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The text without the spaces, tabs, carriage returns and line feeds at its ends.
inline std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace strings
