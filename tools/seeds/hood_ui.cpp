// hood_ui seeds: the neighborhood UI's own five scripts, each written by writeUiScript.
#include "tests/support/hood_ui_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(hood_ui) {
    qvt::seeds::Seeds out;
    for (const qvt::test::PackageResource& r : qvt::test::hoodUiResources())
        if (r.key.group == 0xA99D8A11) out.push_back(r.bytes);
    return out;
}
