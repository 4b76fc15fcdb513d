// Reads arbitrary bytes as the object catalog's inputs, as the first byte chooses: an OBJD,
// its CTSS and the group's model-name STR# in one package (a 16-bit length before each of
// the first two), or a thumbnails package beside a catalog of one entry. The catalogs are
// gathered and searched and every thumbnail asked for; nothing may escape and the lists
// must hold together.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modes/buy/object_catalog.h"
#include "platform/file_access.h"
#include "res/dbpf_writer.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "tools/seeds/object_catalog_input.h"

namespace {

using namespace qvt;
using seeds::catalog_input::kGroup;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// The list's GUID map names each entry of its GUID, and the searches find only entries.
void exercise(ObjectCatalog& catalog, std::string_view text) {
    const std::vector<ObjectCatalogEntry>& entries = catalog.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ObjectCatalogEntry* byGuid = catalog.byGuid(entries[i].guid);
        expect(byGuid != nullptr && byGuid->guid == entries[i].guid);
        if (i > 0) expect(entries[i - 1].price <= entries[i].price);
        catalog.thumbnail(entries[i]);
        catalog.thumbnail(entries[i]);
    }
    for (const std::string_view query : {text, std::string_view("0x"), std::string_view("")}) {
        if (const ObjectCatalogEntry* found = catalog.find(query)) {
            expect(found >= entries.data() && found < entries.data() + entries.size());
        }
    }
    for (int bit = -1; bit < 10; ++bit) {
        for (const ObjectCatalogEntry* e : catalog.byFunction(bit < 0 ? 0 : bit, bit)) expect(e->hasFunction(bit < 0 ? 0 : bit));
        for (const ObjectCatalogEntry* e : catalog.byRoom(bit < 0 ? 0 : bit, bit)) expect(e->hasRoom(bit < 0 ? 0 : bit));
    }
    expect(catalog.thumbnailCount() <= entries.size());
}

std::vector<uint8_t> take(std::string_view& rest) {
    if (rest.size() < 2) {
        rest = {};
        return {};
    }
    const size_t length = std::min<size_t>(static_cast<uint8_t>(rest[0]) | static_cast<size_t>(static_cast<uint8_t>(rest[1])) << 8,
                                           rest.size() - 2);
    std::vector<uint8_t> bytes(rest.begin() + 2, rest.begin() + 2 + static_cast<std::ptrdiff_t>(length));
    rest.remove_prefix(2 + length);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || data[0] > 1) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto files = std::make_shared<MemoryFiles>();
    DbpfWriter writer;
    std::vector<uint8_t> thumbnails;
    if (data[0] == 0) {
        std::vector<uint8_t> objd = take(rest), ctss = take(rest);
        writer.add({type::OBJD, kGroup, seeds::catalog_input::kObjdInstance, 0}, std::move(objd), false);
        writer.add({type::CTSS, kGroup, seeds::catalog_input::kStringsInstance, 0}, std::move(ctss), false);
        writer.add({type::STR, kGroup, 0x85, 0}, std::vector<uint8_t>(rest.begin(), rest.end()), false);
    } else {
        for (auto& [key, bytes] : seeds::catalog_input::catalogResources()) writer.add(key, std::move(bytes), false);
        thumbnails.assign(rest.begin(), rest.end());
        files->put("thumbnails.package", thumbnails);
    }
    files->put("objects.package", writer.serialize());
    const ResourceIndex index(std::vector<std::filesystem::path>{"objects.package"}, nullptr, files);
    // Gathered without the run's cache, which would keep every input's catalog.
    ObjectCatalogs gathered = buildObjectCatalogs(index);
    expect(gathered.buy.entries.size() <= 1 && gathered.build.entries.size() <= 1);
    for (ObjectCatalogList* list : {&gathered.buy, &gathered.build}) {
        ObjectCatalog catalog(std::move(*list));
        if (data[0] == 1) catalog.openThumbnails("thumbnails.package", files);
        exercise(catalog, std::string_view(reinterpret_cast<const char*>(data), std::min<size_t>(size, 12)));
    }
    return 0;
}
