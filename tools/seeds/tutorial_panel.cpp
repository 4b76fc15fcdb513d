// tutorial_panel seeds: the step panel's script, written by writeUiScript, after step texts
// (none, one line, paragraphs with CR LF, a long word), each ended by a 0.
#include <string>

#include "media/ui_script.h"
#include "tests/support/tutorial_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(tutorial_panel) {
    qvt::seeds::Seeds out;
    const std::string script = qvt::writeUiScript(qvt::test::tutorialPanelScript("{7f0de040,00010000}"));
    for (const std::string text : {"", "Bem-vindo ao tutorial", "um\r\ndois\n\ntr\xC3\xAAs tr\xC3\xAAs tr\xC3\xAAs",
                                   "supercalifragilisticoexpialidocioso e mais"}) {
        std::string seed = text;
        seed += '\0';
        seed += script;
        out.push_back(std::vector<uint8_t>(seed.begin(), seed.end()));
    }
    return out;
}
