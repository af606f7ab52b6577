// Font lookups fill process-wide caches of fontconfig and Pango that live until exit; the
// leak checker of sanitizer builds is told to ignore them (and nothing of our own).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangocairo-1.0.so\nleak:libpangoft2-1.0.so\n"
           "leak:libharfbuzz.so\n";
}
