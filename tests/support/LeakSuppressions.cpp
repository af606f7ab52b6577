// Font and graphics libraries fill process-wide caches (fontconfig, Pango, GLib, SDL) that
// live until exit. The leak checker of sanitizer builds is told to ignore them, and nothing
// of our own. Linked into every test program; unused outside sanitizer builds.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libcairo\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           "leak:libharfbuzz\n"
           "leak:libfreetype\n"
           "leak:libSDL2\n"
           "leak:libdbus\n";
}
