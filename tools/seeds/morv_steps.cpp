// morv_steps seeds: the fixtures' six editing-step windows, each written by
// writeUiScript; the input's size picks which window it stands for.
#include "tests/support/morv_fixtures.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(morv_steps) {
    qvt::seeds::Seeds out;
    for (const qvt::test::PackageResource& r : qvt::test::morvStepUiResources())
        if (r.key.group == 0xA99D8A11) out.push_back(r.bytes);
    return out;
}
