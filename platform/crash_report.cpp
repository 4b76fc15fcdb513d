/*
 * Writes a short text report when the process dies of a fatal signal, then lets that signal kill
 * it. installCrashReport does the preparation beforehand: it fixes the path, loads the unwinder
 * and registers the handler on its own stack. onCrash then works from those static buffers and
 * writes the report line by line, so lines already written survive if a later step fails.
 */
#include "platform/crash_report.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/user_dirs.h"

namespace qvt::platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kMaxName = 255;

char reportPath[4096];  // empty: only the current folder
// A stack overflow leaves no room on the normal stack for the handler to run.
alignas(16) char alternateStack[64 * 1024];

// A line built in place: the handler may not allocate or call printf.
struct Line {
    // The 64 spare characters hold what surrounds a name: frame number, space, "+0x", up to 16 hex
    // digits and the newline. The text has no terminator; size gives its length, and what does not
    // fit is dropped.
    char text[kMaxName + 64];
    size_t size = 0;

    void add(const char* s, size_t limit = SIZE_MAX) {
        for (size_t i = 0; s[i] && i < limit && size < sizeof text; ++i) text[size++] = s[i];
    }
    void addDecimal(long long value) {
        char digits[24];
        size_t n = 0;
        // Negating as unsigned keeps the lowest long long from overflowing.
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        // Runs at least once, so 0 prints a digit. Digits come out lowest first and are copied in
        // reverse.
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0) add("-");
        while (n && size < sizeof text) text[size++] = digits[--n];
    }
    void addHex(uintptr_t value) {
        char digits[20];
        size_t n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value);
        while (n && size < sizeof text) text[size++] = digits[--n];
    }
    void writeTo(int fd) const {
        size_t done = 0;
        // write may take only part of the line, so the rest is offered again; an error abandons
        // the line.
        while (done < size) {
            const ssize_t n = ::write(fd, text + done, size - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
};

// Zero means unknown, and writeReport then starts at the first frame of the walk.
uintptr_t faultingInstruction(void* context) {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void writeReport(int fd, int signal, const siginfo_t* info, void* context) {
    Line head;
    head.add("signal ");
    head.addDecimal(signal);
    head.add(" at ");
    const auto address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    if (address) {
        head.add("0x");
        head.addHex(address);
    } else {
        head.add("(nil)");
    }
    head.add("\n");
    head.writeTo(fd);

    // The walk starts in this handler; the report starts at the faulting instruction
    // when the walk finds it.
    void* frames[kMaxCrashFrames + 16];
    // The 16 extra slots make room for the handler's own frames, which are skipped below without
    // shortening the report.
    const int count = ::backtrace(frames, static_cast<int>(sizeof frames / sizeof frames[0]));
    int first = 0;
    if (const uintptr_t pc = faultingInstruction(context)) {
        for (int i = 0; i < count; ++i) {
            if (reinterpret_cast<uintptr_t>(frames[i]) == pc) {
                first = i;
                break;
            }
        }
    }
    // Numbering restarts at the first reported frame: with first at 3, frames[3] is printed as 0.
    for (int i = first, n = 0; i < count && n < kMaxCrashFrames; ++i, ++n) {
        Line line;
        line.addDecimal(n);
        line.add(" ");
        const auto pc = reinterpret_cast<uintptr_t>(frames[i]);
        Dl_info symbol{};
        // dladdr can succeed for a known module without finding a symbol, hence the second test;
        // the bare address is written then.
        if (::dladdr(frames[i], &symbol) && symbol.dli_sname) {
            line.add(symbol.dli_sname, kMaxName);
            line.add("+0x");
            line.addHex(pc - reinterpret_cast<uintptr_t>(symbol.dli_saddr));
        } else {
            line.addHex(pc);
        }
        line.add("\n");
        line.writeTo(fd);
        if (pc == 0) break;
    }
}

void onCrash(int signal, siginfo_t* info, void* context) {
    int fd = reportPath[0] ? ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    // Also reached when the prepared path cannot be opened, so the report may land somewhere other
    // than the path installCrashReport returned.
    if (fd < 0) fd = ::open("crash.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeReport(fd, signal, info, context);
        ::close(fd);
    }
    // Dies by the same signal: a fault raises it again when the instruction reruns, a
    // raised signal is delivered once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

std::filesystem::path installCrashReport() {
    reportPath[0] = '\0';
    std::filesystem::path path;
    if (const auto state = stateHome()) {
        const std::filesystem::path folder = *state / "quolvet";
        std::error_code error;
        // A failure here is ignored because opening the report then fails too and onCrash falls
        // back to the current folder.
        std::filesystem::create_directories(folder, error);
        path = folder / "crash.txt";
        const std::string text = path.string();
        // Strictly less, since the terminator is copied too: 4095 characters are the most that
        // fit. A longer path is given up, not cut.
        if (text.size() < sizeof reportPath) {
            std::memcpy(reportPath, text.c_str(), text.size() + 1);
        } else {
            path.clear();
        }
    }
    if (path.empty()) path = "crash.txt";

    // The first backtrace loads the unwinder, which must not happen inside the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onCrash;
    // SA_SIGINFO selects the three-argument handler, and SA_ONSTACK puts it on the alternate
    // stack, which sigaltstack sets for the calling thread only.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Nothing extra is blocked, but the signal being handled is, which holds back the raise in
    // onCrash until the handler returns.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
    return path;
}

}  // namespace qvt::platform
