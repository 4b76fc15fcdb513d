// A package of fixed resources written again for each input with one of them replaced: the
// fixed ones are stored once, as the writer keeps them, and copied as stored, so that an
// input costs its own resource and the write.
#pragma once

#include <filesystem>
#include <vector>

#include "res/dbpf_writer.h"
#include "tests/support/package_builder.h"

namespace qvt::fuzz {

class PackageTemplate {
public:
    explicit PackageTemplate(const std::vector<test::PackageResource>& resources) {
        for (const test::PackageResource& r : resources) fixed_.add(r.key, r.bytes, r.compress);
    }

    // The package at path (its folders made), the replacement in place of every resource
    // of its key, or after them all when none has it.
    void write(const std::filesystem::path& path, const test::PackageResource& replacement) const {
        DbpfWriter out;
        bool placed = false;
        for (const DbpfWriter::Entry& e : fixed_.entries()) {
            if (e.key != replacement.key) {
                out.addEntry(e.key, e.bytes, e.uncompressedSize, e.compressed);
            } else if (!placed) {
                out.add(replacement.key, replacement.bytes, replacement.compress);
                placed = true;
            }
        }
        if (!placed) out.add(replacement.key, replacement.bytes, replacement.compress);
        std::filesystem::create_directories(path.parent_path());
        out.writeTo(path);
    }

private:
    DbpfWriter fixed_;
};

}  // namespace qvt::fuzz
