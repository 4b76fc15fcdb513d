// The sanitizer runtime's defaults for every program of a sanitizer build, which links this
// file into each through its anchor (ASAN_OPTIONS still overrides them).
//
// intercept_tls_get_addr=0: the runtime of the clang we build with takes the bounds of a
// dynamic TLS block from the header that glibc before 2.25 put in front of it, whenever the
// block starts 16 bytes into a page. Ours has no such header: the runtime reads its own heap
// chunk header there and hands the leak checker a range of gigabytes starting near zero,
// whose scan crashes it at exit ("Tracer caught signal 11", "LeakSanitizer has encountered
// a fatal error"). The GL driver's JIT keeps a 24-byte thread_local block, which lands on
// such an address in about one run of 250, as the heap's layout falls. Without the
// interception the blocks that the dynamic linker allocates are still roots of the leak
// check, so nothing they point to is reported.
#if defined(__SANITIZE_ADDRESS__)
#define QVT_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVT_ADDRESS_SANITIZED 1
#endif
#endif

#ifdef QVT_ADDRESS_SANITIZED
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

// The linker is told to need this, so the file is in every program even though no code calls it.
extern "C" void qvtSanitizerDefaults() {}
