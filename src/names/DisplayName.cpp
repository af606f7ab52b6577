#include "names/DisplayName.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace names {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks of the Basic Multilingual Plane: the code points of general category Mn,
// Mc or Me in Unicode 14.0, as python3's unicodedata lists them. The variation selectors and
// the other invisible marks are among them: they count as marks, never as visible
// characters.
constexpr Range MARKS[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3},
    {0x07FD, 0x07FD}, {0x0816, 0x0819}, {0x081B, 0x0823}, {0x0825, 0x0827}, {0x0829, 0x082D}, {0x0859, 0x085B},
    {0x0898, 0x089F}, {0x08CA, 0x08E1}, {0x08E3, 0x0903}, {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09BC}, {0x09BE, 0x09C4}, {0x09C7, 0x09C8}, {0x09CB, 0x09CD},
    {0x09D7, 0x09D7}, {0x09E2, 0x09E3}, {0x09FE, 0x09FE}, {0x0A01, 0x0A03}, {0x0A3C, 0x0A3C}, {0x0A3E, 0x0A42},
    {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D}, {0x0A51, 0x0A51}, {0x0A70, 0x0A71}, {0x0A75, 0x0A75}, {0x0A81, 0x0A83},
    {0x0ABC, 0x0ABC}, {0x0ABE, 0x0AC5}, {0x0AC7, 0x0AC9}, {0x0ACB, 0x0ACD}, {0x0AE2, 0x0AE3}, {0x0AFA, 0x0AFF},
    {0x0B01, 0x0B03}, {0x0B3C, 0x0B3C}, {0x0B3E, 0x0B44}, {0x0B47, 0x0B48}, {0x0B4B, 0x0B4D}, {0x0B55, 0x0B57},
    {0x0B62, 0x0B63}, {0x0B82, 0x0B82}, {0x0BBE, 0x0BC2}, {0x0BC6, 0x0BC8}, {0x0BCA, 0x0BCD}, {0x0BD7, 0x0BD7},
    {0x0C00, 0x0C04}, {0x0C3C, 0x0C3C}, {0x0C3E, 0x0C44}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D}, {0x0C55, 0x0C56},
    {0x0C62, 0x0C63}, {0x0C81, 0x0C83}, {0x0CBC, 0x0CBC}, {0x0CBE, 0x0CC4}, {0x0CC6, 0x0CC8}, {0x0CCA, 0x0CCD},
    {0x0CD5, 0x0CD6}, {0x0CE2, 0x0CE3}, {0x0D00, 0x0D03}, {0x0D3B, 0x0D3C}, {0x0D3E, 0x0D44}, {0x0D46, 0x0D48},
    {0x0D4A, 0x0D4D}, {0x0D57, 0x0D57}, {0x0D62, 0x0D63}, {0x0D81, 0x0D83}, {0x0DCA, 0x0DCA}, {0x0DCF, 0x0DD4},
    {0x0DD6, 0x0DD6}, {0x0DD8, 0x0DDF}, {0x0DF2, 0x0DF3}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37},
    {0x0F39, 0x0F39}, {0x0F3E, 0x0F3F}, {0x0F71, 0x0F84}, {0x0F86, 0x0F87}, {0x0F8D, 0x0F97}, {0x0F99, 0x0FBC},
    {0x0FC6, 0x0FC6}, {0x102B, 0x103E}, {0x1056, 0x1059}, {0x105E, 0x1060}, {0x1062, 0x1064}, {0x1067, 0x106D},
    {0x1071, 0x1074}, {0x1082, 0x108D}, {0x108F, 0x108F}, {0x109A, 0x109D}, {0x135D, 0x135F}, {0x1712, 0x1715},
    {0x1732, 0x1734}, {0x1752, 0x1753}, {0x1772, 0x1773}, {0x17B4, 0x17D3}, {0x17DD, 0x17DD}, {0x180B, 0x180D},
    {0x180F, 0x180F}, {0x1885, 0x1886}, {0x18A9, 0x18A9}, {0x1920, 0x192B}, {0x1930, 0x193B}, {0x1A17, 0x1A1B},
    {0x1A55, 0x1A5E}, {0x1A60, 0x1A7C}, {0x1A7F, 0x1A7F}, {0x1AB0, 0x1ACE}, {0x1B00, 0x1B04}, {0x1B34, 0x1B44},
    {0x1B6B, 0x1B73}, {0x1B80, 0x1B82}, {0x1BA1, 0x1BAD}, {0x1BE6, 0x1BF3}, {0x1C24, 0x1C37}, {0x1CD0, 0x1CD2},
    {0x1CD4, 0x1CE8}, {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4}, {0x1CF7, 0x1CF9}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20F0},
    {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xA66F, 0xA672},
    {0xA674, 0xA67D}, {0xA69E, 0xA69F}, {0xA6F0, 0xA6F1}, {0xA802, 0xA802}, {0xA806, 0xA806}, {0xA80B, 0xA80B},
    {0xA823, 0xA827}, {0xA82C, 0xA82C}, {0xA880, 0xA881}, {0xA8B4, 0xA8C5}, {0xA8E0, 0xA8F1}, {0xA8FF, 0xA8FF},
    {0xA926, 0xA92D}, {0xA947, 0xA953}, {0xA980, 0xA983}, {0xA9B3, 0xA9C0}, {0xA9E5, 0xA9E5}, {0xAA29, 0xAA36},
    {0xAA43, 0xAA43}, {0xAA4C, 0xAA4D}, {0xAA7B, 0xAA7D}, {0xAAB0, 0xAAB0}, {0xAAB2, 0xAAB4}, {0xAAB7, 0xAAB8},
    {0xAABE, 0xAABF}, {0xAAC1, 0xAAC1}, {0xAAEB, 0xAAEF}, {0xAAF5, 0xAAF6}, {0xABE3, 0xABEA}, {0xABEC, 0xABED},
    {0xFB1E, 0xFB1E}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

// Characters refused anywhere in a name below U+FFF0, in order: invisible (format and
// other default-ignorable characters), blank-looking (spaces other than the ASCII one,
// fillers, the braille blank), without an agreed picture (private use), or not characters
// at all (noncharacters). The whole General Punctuation block is refused as before: its
// spaces, zero-width characters, direction controls and look-alike punctuation.
constexpr Range REFUSED[] = {
    {0x00A0, 0x00A0},  // no-break space
    {0x00AD, 0x00AD},  // soft hyphen
    {0x0600, 0x0605},  // Arabic number signs (format)
    {0x061C, 0x061C},  // Arabic letter mark
    {0x06DD, 0x06DD},  // Arabic end of ayah (format)
    {0x070F, 0x070F},  // Syriac abbreviation mark (format)
    {0x0890, 0x0891},  // Arabic pound and piastre marks above (format)
    {0x08E2, 0x08E2},  // Arabic disputed end of ayah (format)
    {0x115F, 0x1160},  // Hangul choseong and jungseong fillers
    {0x1680, 0x1680},  // Ogham space mark
    {0x180E, 0x180E},  // Mongolian vowel separator
    {0x2000, 0x206F},  // General Punctuation
    {0x2800, 0x2800},  // braille pattern blank
    {0x3000, 0x3000},  // ideographic space
    {0x3164, 0x3164},  // Hangul filler
    {0xE000, 0xF8FF},  // private use
    {0xFDD0, 0xFDEF},  // noncharacters
    {0xFEFF, 0xFEFF},  // zero-width no-break space (byte order mark)
    {0xFFA0, 0xFFA0},  // halfwidth Hangul filler
};

bool inRanges(char32_t cp, const Range* begin, const Range* end) {
    // The first range that ends at or after the code point.
    const Range* r = std::lower_bound(begin, end, cp, [](const Range& range, char32_t c) { return range.last < c; });
    return r != end && r->first <= cp;
}

template <std::size_t N>
bool inTable(char32_t cp, const Range (&table)[N]) {
    return inRanges(cp, std::begin(table), std::end(table));
}

// Reads one code point at `i`; false on a malformed, overlong or out-of-range sequence or
// a surrogate.
bool decode(std::string_view s, std::size_t& i, char32_t& cp) {
    auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (lead < 0x80) {
        cp = lead;
        len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1Fu;
        len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0Fu;
        len = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07u;
        len = 4;
    } else {
        return false;
    }
    if (len > s.size() - i) return false;
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

enum class Kind { Space, Mark, Visible, Refused };

Kind kindOf(char32_t cp) {
    if (cp < 0x80) {
        bool plain = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '.' ||
                     cp == '_' || cp == '-';
        if (plain) return Kind::Visible;
        return cp == ' ' ? Kind::Space : Kind::Refused;
    }
    if (cp < 0xA0 || cp >= 0xFFF0) return Kind::Refused;  // C1 controls; specials and the planes above
    if (inTable(cp, REFUSED)) return Kind::Refused;
    if (inTable(cp, MARKS)) return Kind::Mark;
    return Kind::Visible;
}

}  // namespace

NameFault checkDisplayName(std::string_view name) {
    if (name.empty()) return NameFault::Length;
    int characters = 0;
    int visible = 0;
    int marks = 0;              // marks on the last visible character
    bool afterVisible = false;  // the last non-mark was a visible character
    Kind previous = Kind::Space;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        if (!decode(name, i, cp)) return NameFault::Encoding;
        if (++characters > MAX_CHARACTERS) return NameFault::Length;
        Kind kind = kindOf(cp);
        switch (kind) {
            case Kind::Refused:
                return NameFault::Character;
            case Kind::Space:
                if (characters == 1 || previous == Kind::Space) return NameFault::Blank;
                afterVisible = false;
                break;
            case Kind::Mark:
                if (!afterVisible || ++marks > MAX_MARKS_PER_CHARACTER) return NameFault::Marks;
                break;
            case Kind::Visible:
                ++visible;
                marks = 0;
                afterVisible = true;
                break;
        }
        previous = kind;
    }
    if (previous == Kind::Space) return NameFault::Blank;
    if (visible < MIN_VISIBLE) return NameFault::TooFewVisible;
    return NameFault::None;
}

}  // namespace names
