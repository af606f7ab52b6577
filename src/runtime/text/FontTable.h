#pragma once
// The one table from the font names the art and the code use to installed fonts.
//
//   "Edit Undo BRK"  the title font: League Spartan Bold (fonts-league-spartan) stands in for it
//   "OpenDyslexic"   OpenDyslexic (fonts-opendyslexic)
//   "_sans"          DejaVu Sans, with Noto Sans CJK for Japanese, Korean and Chinese
//   "_serif"         DejaVu Serif;  "_typewriter"  DejaVu Sans Mono
// Any other name is asked for as it is, with the "_sans" fonts as fallback. Every family
// list ends with Noto Sans CJK so that CJK text always finds glyphs.
#include <string>

typedef struct _PangoContext PangoContext;

namespace rt {

struct FontChoice {
    std::string family;  // a Pango family list ("A, B, C")
    bool forceBold = false;
};

class FontTable {
public:
    static FontChoice lookup(const std::string& name);
    // The one Pango context that text is measured and laid out with, without hinting so
    // that metrics scale with the size; its fonts also answer draws().
    static PangoContext* context();
    // Whether the font a name stands for (the first of its list, without the fallbacks) has a
    // glyph for every character of the UTF-8 text; line breaks and blanks count as drawn.
    static bool draws(const std::string& name, const std::string& text);
};

}  // namespace rt
