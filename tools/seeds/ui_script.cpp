// UI-script seeds: trees written by writeUiScript, every window class with its attributes.
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "tests/support/ui_package.h"
#include "tools/seeds/seeds.h"

using qvt::test::uiWindow;

// Writes three trees to script text and returns the text as bytes: a full panel, a small tree for
// string quoting, and an empty tree. The seeds have no selector byte, so each one is script text
// from its first byte to its last.
QVT_FUZZ_SEEDS(ui_script) {
    const auto bytes = [](const qvt::UiScriptTree& tree) {
        const std::string text = qvt::writeUiScript(tree);
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // One root window holds six children, and the last of these has a child of its own, so the
    // nesting is three deep. Attribute forms vary on purpose of coverage: ids are hex, decimal or
    // absent, the same font name comes in two casings, and a caption holds a line break.
    const qvt::UiScriptTree panel{{uiWindow("LEGACY", {{"clsid", "VXWinGen"}, {"id", "0x1"}, {"winflag_visible", "yes"}, {"area", "(0,0,300,200)"}}, {
        uiWindow("LEGACY", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "yes"}, {"fillcolor", "(204,214,255)"}, {"outline", "yes"},
                            {"colorleft", "(5,6,113)"}, {"colortop", "(5,6,113)"}, {"colorright", "(5,6,113)"}, {"colorbottom", "(5,6,113)"},
                            {"area", "(0,0,300,200)"}}),
        uiWindow("LEGACY", {{"clsid", "VXWinBMP"}, {"id", "2"}, {"winflag_visible", "yes"}, {"image", "{499db772,1}"}, {"edgeimage", "yes"}, {"area", "(4,4,90,60)"}}),
        uiWindow("LEGACY", {{"clsid", "VXWinBtn"}, {"id", "0x10"}, {"winflag_visible", "yes"}, {"image", "{499db772,1}"}, {"showcaption", "yes"},
                            {"font", "GenBodyMedium"}, {"colorfontnormal", "(5,6,113)"}, {"colorfonthilited", "(255,255,255)"},
                            {"align", "center"}, {"caption", "OK"}, {"area", "(100,150,180,180)"}}),
        uiWindow("LEGACY", {{"clsid", "VXWinText"}, {"id", "0x11"}, {"winflag_visible", "yes"}, {"font", "genbodymedium"}, {"wrapped", "yes"},
                            {"gutters", "(2,3,4,5)"}, {"forecolor", "(0,0,0,200)"}, {"align", "rightbottom"},
                            {"caption", "a caption long enough to wrap\nover lines"}, {"captionres", "{7fa7dc7c,00850001}"}, {"area", "(100,4,296,140)"}}),
        uiWindow("LEGACY", {{"clsid", "VXWinTextEdit"}, {"winflag_visible", "yes"}, {"font", "Huge"}, {"initvalue", "edit"}, {"fillcolor", "(1,2,3)"}, {"area", "(4,150,90,196)"}}),
        uiWindow("LEGACY", {{"caption", "Constants Table"}}, {uiWindow("C", {{"caption", "Key=Value"}})}),
    })}};
    // The caption has a quote, a backslash and a line break, the characters a quoted string has to
    // treat specially. Window B has neither attributes nor children.
    const qvt::UiScriptTree small{{uiWindow("A", {{"caption", "quote \" and \\ and\nline"}}), uiWindow("B", {})}};
    return {bytes(panel), bytes(small), bytes({})};
}
