// The leak check of a sanitizer build survives a loaded module's thread_local block on any
// address: one that began 16 bytes into a page once crashed it at exit.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define QVT_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVT_ADDRESS_SANITIZED 1
#endif
#endif

#ifdef QVT_ADDRESS_SANITIZED
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/child_process.h"

namespace qvt {
namespace {

constexpr int kNoModule = 3;
constexpr int kNotPlaced = 4;

TEST(SanitizerDefaults, TheLeakCheckMeetsAThreadLocalBlockAtAnyAddress) {
    // The child leaves through the exit hooks, so the leak check runs in it.
    const int status = test::runInChild(
        [] {
            void* module = dlopen(QVT_TLS_MODULE, RTLD_NOW);
            if (!module) std::_Exit(kNoModule);
            const auto block = reinterpret_cast<long* (*)()>(dlsym(module, "qvtTlsBlock"));
            if (!block) std::_Exit(kNoModule);
            // The allocator hands out the block's size class in 48-byte steps: chunks are taken
            // until the next one begins 16 bytes into a page, and the block is made there.
            std::vector<void*> taken;
            taken.reserve(100000);
            while (taken.size() < 100000) {
                taken.push_back(std::malloc(24));
                if ((reinterpret_cast<uintptr_t>(taken.back()) + 48) % 4096 == 16) break;
            }
            const bool placed = reinterpret_cast<uintptr_t>(block()) % 4096 == 16;
            for (void* chunk : taken) std::free(chunk);
            if (!placed) std::_Exit(kNotPlaced);
        },
        true);
    EXPECT_NE(status, kNoModule) << "cannot load " << QVT_TLS_MODULE;
    EXPECT_NE(status, kNotPlaced) << "the block did not begin 16 bytes into a page";
    EXPECT_EQ(status, 0) << "the leak check failed";
}

}  // namespace
}  // namespace qvt
#endif
