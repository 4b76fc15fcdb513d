// live_ui seeds: the live UI's own scripts, each written by writeUiScript; the input's
// size picks which script it stands for.
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "res/dbpf_package.h"
#include "tests/support/live_ui_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(live_ui) {
    qvt::seeds::Seeds out;
    for (const qvt::test::PackageResource& r : qvt::test::liveUiResources())
        if (r.key.group == qvt::kUiScriptGroup) out.push_back(r.bytes);
    return out;
}
