// TestLot: the trees, object definitions, function tables, string tables and other
// resources of a test lot, written into one package with DbpfWriter and opened as a real
// ResourceIndex under a CodeLibrary and a VM.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "res/slot_table.h"
#include "scene/animation.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/string_table_builder.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::test {

// The group of the test lot's own objects.
inline constexpr uint32_t kLotGroup = 0x7F8E0001;

// A VM over a package kept in memory. Members are built in order and destroyed in reverse.
struct LotVm {
    std::shared_ptr<MemoryFiles> files;
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<vm::CodeLibrary> library;
    std::unique_ptr<vm::VM> vm;
};

// An animation of that length (ms) whose events are texts of type 1005 at their times.
inline Animation animationOf(std::string name, float lengthMs, std::vector<std::pair<float, std::string>> events = {}) {
    Animation a;
    a.name = std::move(name);
    a.length = lengthMs;
    for (auto& [time, text] : events) a.events.push_back({time, 1005, std::move(text)});
    return a;
}

// A VM over the given package bytes (for packages laid out by hand).
LotVm openPackage(std::vector<uint8_t> package);

class TestLot {
public:
    TestLot& tree(uint32_t group, uint16_t id, const BhavAssembler& tree);
    TestLot& objd(uint32_t group, uint16_t instance, const ObjdBuilder& objd);
    TestLot& objf(uint32_t group, uint16_t instance, const Objf& objf);
    // An OBJf whose entry i names function tree ids[i] (no check trees).
    TestLot& functions(uint32_t group, uint16_t instance, std::initializer_list<uint16_t> ids);
    TestLot& strings(uint32_t group, uint16_t instance, const StringTableBuilder& table);
    TestLot& constants(uint32_t group, uint16_t instance, std::vector<uint16_t> values);
    TestLot& glob(uint32_t group, uint16_t instance, std::string semiGlobalName);
    TestLot& slots(uint32_t group, uint16_t instance, const SlotTable& table);
    TestLot& resource(const ResourceKey& key, std::vector<uint8_t> bytes);
    // An ANIM resource that findAnimation finds by the animation's name.
    TestLot& animation(const Animation& animation);

    // An object type: an OBJD of the given type word and GUID and an OBJf whose entries 0
    // and 1 are the Init and Main trees.
    TestLot& objectType(uint32_t group, uint16_t instance, uint32_t guid, uint16_t mainTree, uint16_t initTree = 0,
                        uint16_t typeWord = 4);

    const std::vector<PackageResource>& resources() const { return resources_; }
    std::vector<uint8_t> package() const;
    LotVm open() const;

private:
    std::vector<PackageResource> resources_;
};

}  // namespace qvt::test
