#pragma once
// Character formatting of a text field. Every field is optional: an unset field means
// "no change" when the format is applied and "mixed" when it is read back from a range.
#include <cstdint>
#include <optional>
#include <string>

namespace rt {

struct TextFormat {
    std::optional<std::string> font;
    std::optional<double> size;  // pixels
    std::optional<uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> align;  // "left", "center", "right", "justify"
    std::optional<double> leading;     // extra pixels between lines
    std::optional<double> letterSpacing;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;

    TextFormat() = default;
    TextFormat(std::optional<std::string> f, std::optional<double> s = std::nullopt,
               std::optional<uint32_t> c = std::nullopt, std::optional<bool> b = std::nullopt)
        : font(std::move(f)), size(s), color(c), bold(b) {}

    // Copies the fields set in `o` over this format.
    void merge(const TextFormat& o);
    // Keeps only the fields equal in both (the format common to a range).
    void intersect(const TextFormat& o);
    // The format a new field starts with: "_sans", 12 pixels, black, left-aligned, all set.
    static TextFormat defaults();
    bool operator==(const TextFormat&) const = default;
};

}  // namespace rt
