// errorText: the message of the exception of type E that f throws, or "(no error)" when f
// returns. Exceptions of other types pass through, so a wrong error type fails the test.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace qvt::test {

template <typename E = std::exception, typename F>
std::string errorText(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const E& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace qvt::test
