// The program started anew with a rewritten argument list: into a lot of the neighborhood
// when no scene takes the lot over, or back into the neighborhood.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

using Arguments = std::vector<std::string>;

// argv[0] kept; each later argument named in withValue dropped with the one after it, each
// named in alone dropped by itself.
Arguments filterArguments(const Arguments& arguments, const std::vector<std::string_view>& withValue,
                          const std::vector<std::string_view>& alone);
// Whether an argument after argv[0] equals the text.
bool containsArgument(const Arguments& arguments, std::string_view text);
// The neighborhood's switches dropped, then "--hood <hood> --hood-lot <id>", "--vm" and
// "--ui live" unless given.
Arguments lotRestartArguments(const Arguments& arguments, const std::string& hood, uint32_t lotId);
Arguments hoodRestartArguments(const Arguments& arguments, const std::string& hood);
// The running program's own executable replaced by itself with exactly these arguments;
// returns only by ending the process with status 1 ("quolvet: restart: ...").
[[noreturn]] void restartProgram(const Arguments& arguments);

}  // namespace qvt
