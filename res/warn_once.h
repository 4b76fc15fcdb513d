// reportOnce: prints each distinct (category, key) fault once to standard error, at most
// 20 keys per category, then one "more errors like these are not shown" line. Safe from
// any thread; the registry lives until the process ends.
#pragma once

#include <string_view>

namespace qvt {

void reportOnce(std::string_view category, std::string_view key, std::string_view message);

// Test-only: forgets every category and key. Production code never calls it.
void resetReportOnceForTesting();

}  // namespace qvt
