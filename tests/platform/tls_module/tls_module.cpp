// A module with a thread_local block of its own, of the size the GL driver's JIT keeps, for
// the sanitizer defaults' test to load.
thread_local long tlsBlock[3];

extern "C" long* qvtTlsBlock() { return tlsBlock; }
