// One target over the neighborhood record readers: the first byte picks the reader, the
// rest is its input. Readers may throw FormatError; anything else (a crash, a hang, a
// sanitizer report, a writer that does not give back what was read) is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/family.h"
#include "files/lot_info.h"
#include "files/ngbh.h"
#include "files/person.h"
#include "files/relationship.h"
#include "res/byte_reader.h"
#include "res/resource_writers.h"
#include "tools/seeds/neighborhood_records_selector.h"

namespace {

using qvt::seeds::NeighborhoodRecordSelector;
namespace hood = qvt::hood;

// A failed check traps instead of throwing, so the FormatError handler in the entry point cannot
// swallow it and the process stops on that input.
void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// The sizes are compared first because std::equal is given no end for b and would read past it if
// a were longer.
bool sameBytes(const std::vector<uint8_t>& a, std::span<const uint8_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Serialization is checked before the slots are reconciled, since reconcileSlots changes the
// record that was read.
void ngbh(std::span<const uint8_t> bytes) {
    hood::NgbhRecord record = hood::readNgbh(bytes);
    const std::vector<uint8_t> written = record.serialize();
    expect(hood::readNgbh(written) == record);
    if (bytes.back() <= 1) expect(sameBytes(written, bytes));  // a flag byte above 1 comes back as 1

    std::vector<uint32_t> ids;
    for (const hood::NgbhSlot& slot : record.lotSlots) ids.push_back(slot.id);
    // The lot ids serve for both lots and Tavis and no ids are given for families. Whatever the
    // input held, the family list must then end up empty and the other two lists equally long.
    record.reconcileSlots(ids, {}, ids);
    expect(record.familySlots.empty());
    // Ids must rise strictly as signed numbers: 0xFFFFFFFF counts as -1 and comes before 0. An id
    // repeated in the input may therefore remain only once.
    for (size_t i = 1; i < record.lotSlots.size(); ++i)
        expect(static_cast<int32_t>(record.lotSlots[i - 1].id) < static_cast<int32_t>(record.lotSlots[i].id));
    expect(record.taviSlots.size() == record.lotSlots.size());
}

void relationship(std::span<const uint8_t> bytes) {
    // The first four bytes are the instance and the record follows. Anything shorter would make
    // loadU32 and subspan(4) reach past the input.
    if (bytes.size() < 4) return;
    const uint32_t instance = qvt::loadU32(bytes.data());
    const hood::Relationship read = hood::readSrel(bytes.subspan(4), instance);
    hood::Relationship back = hood::readSrel(read.serialize(), instance);
    // Extra values are not expected to survive writing, so the second read must have none while
    // values and header stay equal. For the same reason the bytes are compared only when the first
    // read had no extras.
    expect(back.extraValues.empty() && back.values == read.values && back.header == read.header);
    if (read.extraValues.empty()) expect(sameBytes(read.serialize(), bytes.subspan(4)));
}

void lotInfo(std::span<const uint8_t> bytes) {
    const hood::LotInfo info = hood::readLotInfo(bytes);
    // Bytes, not records: a NaN in the float field never compares equal.
    expect(sameBytes(info.serialize(), bytes));
}

// The input may be normalized by the first write, so it is not compared itself; writing what was
// read back must repeat that first result. Both buffers start as 64 zeros, so bytes the writer
// leaves alone still match.
void catalogLotInfo(std::span<const uint8_t> bytes) {
    const hood::LotInfo info = hood::readCatalogLotInfo(bytes);
    std::vector<uint8_t> written(64, 0);
    info.writeDescription(written, true);
    const std::vector<uint8_t> again = [&] {
        std::vector<uint8_t> out(64, 0);
        hood::readCatalogLotInfo(written).writeDescription(out, true);
        return out;
    }();
    expect(again == written);
}

// Only the set of ids is checked, not their order. The result is sorted but not deduplicated here:
// for 5, 3, 5 the expected list is 3, 5, and a result that kept both fives would fail.
void hashOrder(std::span<const uint8_t> bytes) {
    std::vector<uint32_t> values;
    // One to three bytes left at the end are ignored, so ten bytes give two values.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) values.push_back(qvt::loadU32(bytes.data() + i));
    std::vector<uint32_t> unique = qvt::uniqueIdsInHashOrder(values);
    std::vector<uint32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::sort(unique.begin(), unique.end());
    expect(unique == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The remainder maps every first byte to a reader, so no input is wasted on an unknown
    // selector.
    const auto selector = static_cast<NeighborhoodRecordSelector>(data[0] % qvt::seeds::kNeighborhoodRecordSelectorCount);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        switch (selector) {
            case NeighborhoodRecordSelector::Ngbh: ngbh(bytes); break;
            case NeighborhoodRecordSelector::Nid: (void)hood::readNid(bytes); break;
            case NeighborhoodRecordSelector::Fami: {
                const hood::FamilyRecord record = hood::readFami(bytes);
                expect(sameBytes(record.serialize(), bytes));
                break;
            }
            case NeighborhoodRecordSelector::FamilyTies: (void)hood::readFamilyTies(bytes); break;
            case NeighborhoodRecordSelector::Sdsc: {
                const hood::PersonBlock person = hood::readSdsc(bytes);
                expect(sameBytes(person.serialize(), bytes));
                break;
            }
            case NeighborhoodRecordSelector::Srel: relationship(bytes); break;
            case NeighborhoodRecordSelector::LotInfo: lotInfo(bytes); break;
            case NeighborhoodRecordSelector::CatalogLotInfo: catalogLotInfo(bytes); break;
            case NeighborhoodRecordSelector::KeyList: {
                const std::vector<qvt::ResourceKey> keys = qvt::read3idr(bytes);
                // Keys are compared rather than bytes, so the writer may encode the same list
                // differently from the input.
                expect(qvt::read3idr(qvt::writeResourceKeyList(keys)) == keys);
                break;
            }
            case NeighborhoodRecordSelector::HashOrder: hashOrder(bytes); break;
            case NeighborhoodRecordSelector::LotFileName: (void)hood::lotIdFromFileName(text); break;
            case NeighborhoodRecordSelector::PropertyUint:
                (void)hood::propertyUint({{"n", std::string(text)}}, "n", 7);
                break;
        }
    } catch (const qvt::FormatError&) {
    }
    return 0;
}
