// The links that tie the pieces of an assembly together (a fireplace's mantle, hearth,
// chimney pieces): what an object's "CT - Get Link Data" tree answers, and the chain of
// pieces it leads to.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qvt::vm {
class VM;
}

namespace qvt::placement {

struct LinkData {
    int16_t link0 = 0;
    int16_t link1 = 0;
    int32_t kind = 0;
    friend bool operator==(const LinkData&, const LinkData&) = default;
};

// Temps 0, 1 and 2 of "CT - Get Link Data" (the object's own group, then its semi-global
// group) run on a fresh thread of the object, when it ended returning within four runs;
// none without the tree, for a thread still running, another end or a VMError.
std::optional<LinkData> linkData(vm::VM& vm, int16_t id);
// The object's assembly: the chain of link1 from it, then the chain of link0, each piece
// once, ending at -1, a missing object or one without link data; the object itself last.
std::vector<int16_t> linkChain(vm::VM& vm, int16_t id);
// Link data of kind 1 or 4, or with `wide` 1 to 7.
bool isLinkedPiece(vm::VM& vm, int16_t id, bool wide);

}  // namespace qvt::placement
