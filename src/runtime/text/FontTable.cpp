/*
 * Turns a font name into a Pango family list, and tells whether the first font of that list has
 * the glyphs for a text. lookup only handles strings; draws gets its font from firstFont, which
 * calls lookup and loads the font through the shared context. The context and the font cache are
 * built on first use and stay for the life of the program. The cache has no lock, so draws must
 * not run on two threads at once.
 */
#include "runtime/text/FontTable.h"

#include <pango/pangocairo.h>

#include <map>

namespace rt {

namespace {
constexpr const char* kCjk = "Noto Sans CJK JP";

// The font first in a name's list, loaded once per name (fonts live as long as the program).
PangoFont* firstFont(const std::string& name) {
    static std::map<std::string, PangoFont*> loaded;
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    FontChoice choice = FontTable::lookup(name);
    // "OpenDyslexic, DejaVu Sans, ..." gives "OpenDyslexic", so the fallbacks do not count in
    // draws().
    std::string first = choice.family.substr(0, choice.family.find(','));
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, first.c_str());
    // The size is arbitrary here, as the font is only asked which characters it has.
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    if (choice.forceBold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    PangoContext* context = FontTable::context();
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(context), context, description);
    pango_font_description_free(description);
    // A null font is stored as well, so a failed load is not repeated.
    loaded[name] = font;
    return font;
}
}  // namespace

PangoContext* FontTable::context() {
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* fo = cairo_font_options_create();
        // Hinted metrics or rounded positions would snap advances to whole pixels, and a line's
        // width would no longer grow in step with its size.
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, fo);
        cairo_font_options_destroy(fo);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return ctx;
}

FontChoice FontTable::lookup(const std::string& name) {
    // The weight travels in the flag, not in the list, so whoever builds a font description from
    // this must apply forceBold, as firstFont does.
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

bool FontTable::draws(const std::string& name, const std::string& text) {
    PangoFont* font = firstFont(name);
    if (!font) return false;
    // g_utf8_next_char relies on valid lead bytes and could step past the end otherwise. With a
    // length given, validation also refuses zero bytes inside the text, so the loop's stop at zero
    // is the real end.
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return false;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_isspace(c)) continue;
        if (!pango_font_has_char(font, c)) return false;
    }
    return true;
}

}  // namespace rt
