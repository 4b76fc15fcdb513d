// The neighborhood's load stages ("hood: terrain", "hood: lots", "hood: ui", "hood: bins")
// for the loading screen's progress. The program's load-progress tracker is not in yet:
// the stages are passed over until it is.
#pragma once

namespace qvt::hood {

inline void loadProgressMilestone(const char*) {}

}  // namespace qvt::hood
