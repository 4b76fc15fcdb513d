// The argument lists of a restart into a lot or back into the neighborhood.
#include "modes/hood/hood_restart.h"

#include <gtest/gtest.h>

namespace qvt {
namespace {

TEST(HoodRestart, FilterArgumentsDropsTheNamedSwitches) {
    struct Case {
        Arguments in;
        Arguments out;
    };
    const Case cases[] = {
        {{}, {}},
        {{"q", "--hood", "N001", "--vm", "--zoom", "2"}, {"q"}},
        {{"q", "data", "--hood-lot"}, {"q", "data"}},  // a value switch at the end goes alone
        {{"q", "--click", "1,2", "--hood", "N001"}, {"q", "--click", "1,2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(filterArguments(c.in, {"--hood", "--zoom", "--hood-lot"}, {"--vm"}), c.out);
}

TEST(HoodRestart, TheLotRestartNamesTheLotAndKeepsAGivenUi) {
    EXPECT_EQ(lotRestartArguments({"q", "data", "--hood", "N001", "--screenshot", "a.png", "--hood-tool", "move"}, "N001", 3),
              (Arguments{"q", "data", "--hood", "N001", "--hood-lot", "3", "--vm", "--ui", "live"}));
    EXPECT_EQ(lotRestartArguments({"q", "--ui", "buy", "--vm"}, "/x/N002", 1),
              (Arguments{"q", "--ui", "buy", "--vm", "--hood", "/x/N002", "--hood-lot", "1"}));
    EXPECT_FALSE(containsArgument({"--vm"}, "--vm"));  // argv[0] is never a switch
}

TEST(HoodRestart, TheNeighborhoodRestartDropsTheLotsSwitches) {
    EXPECT_EQ(hoodRestartArguments({"q", "data", "--hood", "N001", "--hood-lot", "1", "--vm", "--ui", "live", "--no-audio"},
                                   "N001"),
              (Arguments{"q", "data", "--no-audio", "--hood", "N001"}));
}

}  // namespace
}  // namespace qvt
