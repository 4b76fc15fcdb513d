// The QVT_ switches: every read of the process environment goes through here, so that a
// test can set or clear a variable for the current process without a child process.
// Each caller keeps its own rule (presence alone, non-empty, a number; read once or on
// every call).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvt::env {

// The variable's value, or none when it is not set (an empty value is still set).
std::optional<std::string> value(std::string_view name);
// True when the variable is set, whatever its value.
bool isSet(std::string_view name);
// The value when it is set and not empty.
std::optional<std::string> nonEmpty(std::string_view name);
// The value parsed as a decimal number as strtoll reads it (leading white space and a sign
// allowed), with nothing after the digits; none when unset, out of range or not a number.
std::optional<long long> number(std::string_view name);

// For tests: while alive, the variable reads as `value` (or as unset when none), in this
// process only. Overrides nest; the destructor restores what was in force before.
class ScopedOverride {
public:
    ScopedOverride(std::string name, std::optional<std::string> value);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    std::string name_;
    bool hadOverride_ = false;
    std::optional<std::string> previous_;
};

}  // namespace qvt::env
