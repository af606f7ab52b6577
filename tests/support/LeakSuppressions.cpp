// The leak checker of sanitizer builds ignores memory that font and graphics libraries keep in
// process-wide caches until the process ends (they are never freed by design, not lost), and
// nothing of our own. Linked into every test program; unused outside sanitizer builds.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    // One entry per library, each for its own cache:
    return
        // fontconfig: its configuration and font set, loaded once and kept for FcFini.
        "leak:libfontconfig\n"
        // Pango: the font map and its font and coverage caches (pango_cairo_font_map_get_default).
        "leak:libpango\n"
        // cairo: the scaled-font and font-face caches and the FreeType back end's font faces.
        "leak:libcairo\n"
        // GLib: the quark table, the main context and the thread pool's private data.
        "leak:libglib\n"
        // GObject: the type system's registered types and class structures, never unloaded.
        "leak:libgobject\n"
        // HarfBuzz: the shaper and language lists built at first use.
        "leak:libharfbuzz\n"
        // FreeType: the library instance and face caches owned by fontconfig and cairo.
        "leak:libfreetype\n"
        // SDL2: the hints, the video and audio subsystems' driver state kept until SDL_Quit.
        "leak:libSDL2\n"
        // D-Bus: the session-bus connection SDL opens (screensaver inhibition), kept for reuse.
        "leak:libdbus\n";
}
