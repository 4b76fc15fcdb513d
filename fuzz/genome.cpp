// Reads arbitrary bytes as a character's genetics properties (either stored form) and
// parses the genome; parsing never fails, and the genome survives its own stored form.
#include "res/byte_reader.h"
#include "res/property_set.h"
#include "scene/genetics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::PropertySet properties;
    try {
        properties = qvt::readPropertySet({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    const qvt::genetics::Genome genome = qvt::genetics::parseGenome(properties);
    if (qvt::genetics::parseGenome(genome.toProperties()) != genome) __builtin_trap();
    for (const auto& [gene, pair] : genome.genes) {
        if (gene & qvt::genetics::kSecondAlleleBit) __builtin_trap();
        genome.allele(gene);
    }
    qvt::genetics::regionMarks(genome);
    return 0;
}
