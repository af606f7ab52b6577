#pragma once
// Display names: what a player may be called on the boards, in matches and on profiles.
// The game checks a name before it sends it and the backend checks it again before it
// keeps it, both with this one rule:
//
// - valid UTF-8 of 1 to 16 characters (code points), no blank at either end and no two
//   blanks in a row;
// - of plain ASCII only letters, digits, the space, '.', '_' and '-' (no markup, no
//   control character);
// - nothing invisible or blank-looking anywhere: no control, format or other default-
//   ignorable character (soft hyphen, zero-width characters, direction marks and
//   overrides, the Arabic letter mark, the Mongolian vowel separator, ...), no space other
//   than the ASCII one (no-break, ideographic, ...), no filler (the Hangul fillers, the
//   braille blank), no private-use character (which has no agreed picture), nothing from
//   the General Punctuation block, and nothing at U+FFF0 or above;
// - a combining mark (variation selectors included) follows a visible character, and at
//   most 2 of them follow any one;
// - at least 3 visible characters: those that are neither the space nor combining marks.
#include <string_view>

namespace names {

enum class NameFault {
    None,
    Encoding,      // not valid UTF-8
    Length,        // empty, or more than MAX_CHARACTERS code points
    Blank,         // a blank at either end, or two in a row
    Character,     // a character a name may not hold anywhere
    Marks,         // a combining mark without a visible character before it, or too many on one
    TooFewVisible  // fewer than MIN_VISIBLE visible characters
};

constexpr int MAX_CHARACTERS = 16;
constexpr int MIN_VISIBLE = 3;
constexpr int MAX_MARKS_PER_CHARACTER = 2;

// The first fault of a name (None when the name is valid).
NameFault checkDisplayName(std::string_view utf8);
inline bool validDisplayName(std::string_view utf8) { return checkDisplayName(utf8) == NameFault::None; }

}  // namespace names
