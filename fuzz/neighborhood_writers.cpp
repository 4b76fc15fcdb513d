// A neighborhood package of the fuzzed bytes in a folder of the process's own, written back
// by both writers, each re-reading the package it replaces: the neighborhood writer from the
// state a played lot leaves (the lot's family richer, its relationships raised, a want
// record changed, a lot vacated, a Tavi born), and the family writer, which copies the
// folder and adds a family of one. Only the errors the readers and writers document may
// escape: FormatError, DbpfError, QfsError and the family writer's runtime errors.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/family_writer.h"
#include "files/neighborhood_loader.h"
#include "files/neighborhood_writer.h"
#include "fuzz/memory_temp.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/qfs.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const qvt::test::TempDir dir("qvt-fuzz-neighborhood-writers");
    return dir.path();
}

// The loaded neighborhood as the VM holds it after a lot of its first family played.
qvt::hood::NeighborhoodState playedState(const qvt::hood::Neighborhood& hood) {
    using namespace qvt::hood;
    NeighborhoodState state;
    for (const Family& family : hood.families) {
        PlayedFamily& played = state.families[static_cast<int16_t>(family.id)];
        played.funds = static_cast<int32_t>(family.record.funds) + 100;
        played.lotId = static_cast<int16_t>(family.record.lotId);
        played.word5 = family.record.word5;
        played.word6 = family.record.word6;
        played.name = family.name;
        played.clothing = family.binObjects;
        if (state.lotFamily == 0) {
            state.lotFamily = static_cast<int16_t>(family.id);
            state.lotId = played.lotId;
            state.lotFamilyFunds = played.funds;
        }
    }
    int16_t lastNeighbor = 0;
    for (const TaviDescription& tavi : hood.descriptions) {
        PlayedNeighbor& n = state.neighbors[static_cast<int16_t>(tavi.neighborId)];
        n.guid = tavi.person.characterGuid;
        n.personData = tavi.person.personData;
        n.firstName = tavi.firstName;
        n.lastName = tavi.lastName;
        n.dna = {tavi.genetics.begin(), tavi.genetics.end()};
        state.changedWants[static_cast<int16_t>(tavi.neighborId)] = {1, 2, 3, 4};
        lastNeighbor = std::max(lastNeighbor, static_cast<int16_t>(tavi.neighborId));
    }
    for (const Relationship& r : hood.relationships) {
        std::vector<int16_t>& values = state.relationships[{1, r.from, 1, r.to}];
        for (const int32_t v : r.values) values.push_back(static_cast<int16_t>(v + 1));
    }
    if (!state.neighbors.empty() && lastNeighbor < INT16_MAX) {
        PlayedNeighbor born = state.neighbors.begin()->second;
        born.guid ^= 0x5A5A;
        born.firstParent = state.neighbors.begin()->first;
        state.neighbors[static_cast<int16_t>(lastNeighbor + 1)] = born;
    }
    state.shorts = hood.record.shorts;
    for (const Lot& lot : hood.lots) {
        state.vacatedLots.insert(static_cast<int16_t>(lot.id));
        break;
    }
    return state;
}

// A character package of the least the family writer and its reader take: a definition.
uint32_t writeCharacter(qvt::TemporaryFile& file) {
    qvt::DbpfWriter writer;
    writer.add({0x4F424A44, 0xFFFFFFFF, 0x80, 0}, std::vector<uint8_t>(96, 0));
    writer.writeTo(file);
    return 0x0FD00077;
}

template <typename Step>
void guarded(Step&& step) {
    try {
        step();
    } catch (const qvt::FormatError&) {
    } catch (const qvt::DbpfError&) {
    } catch (const qvt::QfsError&) {
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path source = folder() / "N001";
    const fs::path copy = folder() / "copy";
    std::error_code ignored;
    fs::remove_all(source, ignored);
    fs::remove_all(copy, ignored);
    fs::create_directories(source / "Characters");
    fs::create_directories(source / "Lots");
    const fs::path package = source / "N001_Neighborhood.package";
    std::ofstream(package, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    guarded([&] {
        const qvt::hood::Neighborhood hood = qvt::hood::loadNeighborhoodPackage(source, true);
        qvt::hood::writeNeighborhood(playedState(hood), hood, package, folder() / "written.package");
    });
    guarded([&] {
        qvt::hood::NewFamilyMember member;
        member.firstName = "Ana";
        member.lastName = "Lima";
        member.genetics = {{"hair", "1"}};
        member.writeCharacter = [](const std::string&, qvt::TemporaryFile& file) { return writeCharacter(file); };
        try {
            qvt::hood::writeFamily(source, copy, "Lima", "", {member}, static_cast<uint32_t>(size), false);
        } catch (const std::runtime_error&) {
            // The family writer's own refusals and the file system's errors.
        }
    });
    return 0;
}
