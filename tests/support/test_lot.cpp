/*
 * Gathers resources in a list and opens them as a running VM. The typed methods turn their
 * argument into bytes and pass them with a key to resource(), which appends; package() lays the
 * list out as one package, and open() hands those bytes to openPackage(), which stacks file store,
 * index, code library and VM on each other.
 */
#include "tests/support/test_lot.h"

#include "tests/support/object_resource_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/slot_table_builder.h"

namespace qvt::test {

TestLot& TestLot::tree(uint32_t group, uint16_t id, const BhavAssembler& tree) {
    return resource({type::BHAV, group, id, 0}, tree.build());
}

TestLot& TestLot::objd(uint32_t group, uint16_t instance, const ObjdBuilder& objd) {
    return resource({type::OBJD, group, instance, 0}, objd.build());
}

TestLot& TestLot::objf(uint32_t group, uint16_t instance, const Objf& objf) {
    return resource({type::OBJf, group, instance, 0}, buildObjf(objf));
}

TestLot& TestLot::functions(uint32_t group, uint16_t instance, std::initializer_list<uint16_t> ids) {
    Objf objf;
    objf.name = "functions";
    for (uint16_t id : ids) objf.entries.push_back({0, id});
    // The local variable hides the method of the same name, hence the explicit this.
    return this->objf(group, instance, objf);
}

TestLot& TestLot::strings(uint32_t group, uint16_t instance, const StringTableBuilder& table) {
    return resource({type::STR, group, instance, 0}, table.build());
}

TestLot& TestLot::constants(uint32_t group, uint16_t instance, std::vector<uint16_t> values) {
    Bcon bcon;
    bcon.name = "constants";
    bcon.constants = std::move(values);
    return resource({type::BCON, group, instance, 0}, buildBcon(bcon));
}

TestLot& TestLot::glob(uint32_t group, uint16_t instance, std::string semiGlobalName) {
    Glob glob;
    glob.name = "glob";
    glob.semiGlobalName = std::move(semiGlobalName);
    return resource({type::GLOB, group, instance, 0}, buildGlob(glob));
}

TestLot& TestLot::slots(uint32_t group, uint16_t instance, const SlotTable& table) {
    return resource({type::SLOT, group, instance, 0}, buildSlot(table));
}

TestLot& TestLot::resource(const ResourceKey& key, std::vector<uint8_t> bytes) {
    // Appends without looking for an equal key, so adding a key twice leaves two resources in the
    // list.
    resources_.push_back({key, std::move(bytes), false});
    return *this;
}

TestLot& TestLot::animation(const Animation& animation) {
    return resource(namedKey(type::ANIM, animationResourceName(animation.name)), writeAnimation(animation));
}

TestLot& TestLot::objectType(uint32_t group, uint16_t instance, uint32_t guid, uint16_t mainTree, uint16_t initTree,
                             uint16_t typeWord) {
    ObjdBuilder objd;
    objd.name("object " + std::to_string(instance)).wordCount(64).word(objd_word::Type, typeWord).guid(guid);
    this->objd(group, instance, objd);
    // The table lists Init first, although the parameters name the main tree first. With mainTree
    // 0x1001 and initTree 0x1000 the entries are 0x1000, 0x1001. Both resources share the group
    // and instance.
    return functions(group, instance, {initTree, mainTree});
}

std::vector<uint8_t> TestLot::package() const { return buildPackage(resources_); }

// Builds a fresh package on each call, so VMs opened from one lot have separate file stores, and
// resources added later do not reach a VM already open.
LotVm TestLot::open() const { return openPackage(package()); }

LotVm openPackage(std::vector<uint8_t> package) {
    LotVm lot;
    lot.files = std::make_shared<MemoryFiles>();
    const std::filesystem::path path = "/lot/test.package";
    lot.files->put(path, std::move(package));
    // The path names an entry in the memory store and not a file on disk; it must be the one given
    // to put() above.
    lot.index = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr, lot.files);
    // The library gets a plain pointer to the index, and the VM is made over the library. Both
    // live on the heap, so their addresses stay the same when the LotVm is moved, but each must
    // outlive what is built on it.
    lot.library = std::make_unique<vm::CodeLibrary>(lot.index.get());
    lot.vm = std::make_unique<vm::VM>(*lot.library);
    return lot;
}

}  // namespace qvt::test
