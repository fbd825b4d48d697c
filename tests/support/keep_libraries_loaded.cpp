// Linked into the test programs of sanitizer builds only. SDL loads Mesa's EGL and GL drivers when
// it opens a window and unloads them afterwards; Mesa keeps its allocations in its own globals, so
// once it is unloaded LeakSanitizer sees them as leaks of an unknown module. Libraries that stay
// loaded keep those globals in view, and leaks of our own code are still found.
extern "C" int dlclose(void*) {
    return 0;
}
