// hood_bins seeds: the bins' seven scripts and the family details (the lot tooltip's), each
// written by writeUiScript.
#include "tests/support/hood_bins_package.h"
#include "tests/support/hood_ui_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(hood_bins) {
    qvt::seeds::Seeds out;
    for (const qvt::test::PackageResource& r : qvt::test::hoodBinsResources()) out.push_back(r.bytes);
    for (const qvt::test::PackageResource& r : qvt::test::hoodUiResources())
        if (r.key.group == 0xA99D8A11 && r.key.instance == 0x49001011) out.push_back(r.bytes);
    return out;
}
