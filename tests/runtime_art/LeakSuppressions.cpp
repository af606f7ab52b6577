// Under the leak sanitizer: fontconfig, Pango, GLib and the SDL drivers keep caches and
// type tables for the life of the process and never free them; those are not leaks of
// ours. LeakSanitizer reads this list when the program starts.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           "leak:libharfbuzz\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11\n";
}
