// Package seeds from the writer: narrow and wide, raw and compressed entries with their DIR,
// duplicates and empty entries, and a hand-laid package whose DIR marks a raw entry.
#include "res/dbpf_writer.h"
#include "res/qfs.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/seeds.h"

namespace {

using qvt::DbpfWriter;
using qvt::ResourceKey;
namespace type = qvt::type;

// Repeats a 46-character phrase until there are exactly n bytes, so a longer n gives the
// compressor repeats to find. text(64) is one whole phrase and its first 18 characters again;
// text(0) is empty.
std::vector<uint8_t> text(size_t n) {
    const std::string words = "object definition behaviour tree string table ";
    std::vector<uint8_t> out;
    while (out.size() < n) out.push_back(static_cast<uint8_t>(words[out.size() % words.size()]));
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(package) {
    qvt::seeds::Seeds seeds;
    // A writer with nothing added gives a package with no resources.
    seeds.push_back(DbpfWriter().serialize());

    DbpfWriter narrow;
    narrow.add({type::OBJD, 0x7FD46CD0, 1, 0}, qvt::test::bytesOf("raw object"), false);
    narrow.add({type::STR, 0x7FD46CD0, 0x81, 0}, {});
    // The same key as the first add with other bytes, and without the false argument, so the two
    // duplicates are not added the same way.
    narrow.add({type::OBJD, 0x7FD46CD0, 1, 0}, qvt::test::bytesOf("duplicate"));
    seeds.push_back(narrow.serialize());

    DbpfWriter compressed;
    compressed.add({type::BHAV, 0x7FD46CD0, 0x1000, 0}, text(400));
    compressed.add({type::TTAB, 0x7FD46CD0, 0x1000, 0}, std::vector<uint8_t>(120, 0));
    compressed.add({type::GLOB, 0x7FD46CD0, 0x1000, 0}, qvt::test::noiseBytes(80, 4));
    seeds.push_back(compressed.serialize());

    DbpfWriter wide;
    wide.add({type::TXTR, 0x1C0532FA, 0xFF123456, 0x9B73448C}, text(300));
    wide.add({type::TXMT, 0x1C0532FA, 0xFF123457, 0}, qvt::test::bytesOf("narrow key in a wide package"));
    // Repeats the first key of this package, fourth field included, with 90 bytes instead of 300.
    wide.add({type::TXTR, 0x1C0532FA, 0xFF123456, 0x9B73448C}, text(90));
    seeds.push_back(wide.serialize());

    const ResourceKey marked{type::SLOT, 1, 2, 0};
    // The DIR gives 40 as the size of the marked entry, whose 12 bytes never went through
    // qfsCompress. The BCON entry is really compressed, and its 64 must stay equal to the length
    // given to text.
    seeds.push_back(qvt::test::buildRawPackage({{marked, qvt::test::bytesOf("not a stream")},
                                                {{type::BCON, 1, 3, 0}, qvt::qfsCompress(text(64))},
                                                {{type::DIR, 0xE86B1EEF, 0x286B1F03, 0},
                                                 qvt::test::dirBytes({{marked, 40}, {{type::BCON, 1, 3, 0}, 64}})}}));
    return seeds;
}
