// The demo's mailbox, which every lot template comes with: on a lot's first day its
// "reset lot" tree brings the family that moved in, each member on a tile beside it.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/hood_world_builder.h"
#include "tests/support/package_builder.h"

namespace qvt::demo {

inline constexpr uint32_t kMailboxGuid = 0x0DE00007;
inline constexpr uint32_t kMailboxGroup = 0x7F0DE071;
inline constexpr const char* kMailboxName = "Mailbox - Demo";

// The mailbox's definition, trees and model, for the objects package.
std::vector<test::PackageResource> mailboxResources();

// The mailbox of a template tilesX wide: by the front edge, in the middle, facing the road.
test::TemplateObject templateMailbox(uint32_t tilesX);

}  // namespace qvt::demo
