// Seeds of the dialog and animation text readers: token texts (with locals and a Tavi's
// name), animation list entries and event texts.
#include <string>

#include "tools/seeds/seeds.h"

namespace {

std::vector<uint8_t> seed(uint8_t selector, const std::string& body) {
    return qvt::seeds::selectedSeed(selector, std::vector<uint8_t>(body.begin(), body.end()));
}

// Two locals (4567 and 123), the name "Ana $me", then the text.
std::string tokens(const std::string& text) { return std::string("\x02\xD7\x11\x7B\x00\x07" "Ana $me", 13) + text; }

}  // namespace

QVT_FUZZ_SEEDS(dialog_text) {
    return {
        seed(0, tokens("Oi $me, voc\xC3\xAA tem $cash:0 e $money:0:1")),
        seed(0, tokens("$familyassets:0 $family $lastname $neighborlocal:1 $fullnamelocal:0 $fullname")),
        seed(0, tokens("$object $namelocal:0 $nameattrib:2 $cataloglocal:1 $lotnamelocal:0 $attrib:1")),
        seed(0, tokens("$timelocal:1 $daylocal:0 $dayflags:1 $jobtitle:0:1 $globalstring:0:1 $local:99999999999")),
        seed(1, " a-walk@2 ( Carry , x), b-run"),
        seed(1, "."),
        seed(1, "facial idle(facial idle"),
        seed(2, "event=12|sound"),
        seed(2, "event=-7\r\nx"),
        seed(2, "event=2147483648"),
    };
}
