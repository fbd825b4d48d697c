// Linked into the test programs of sanitizer builds only. SDL loads Mesa's EGL and GL drivers when
// it opens a window and unloads them afterwards; Mesa keeps its allocations in its own globals, so
// once it is unloaded LeakSanitizer sees them as leaks of an unknown module. Libraries that stay
// loaded keep those globals in view, and leaks of our own code are still found.
extern "C" int dlclose(void*) {
    return 0;
}

// GCC 12's sanitizer runtime loses track of the thread-local blocks of libraries loaded at run time
// (Mesa's drivers, with the window tests on a loaded 2-core machine): its leak check at exit then
// walks a bogus block and crashes ("Tracer caught signal 11"), failing a test that passed. Without
// intercepting __tls_get_addr it keeps no such list; stacks, globals and static thread-locals are
// still scanned, so leaks of our own code are still found.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
