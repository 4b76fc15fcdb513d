/*
 * Moves the package over its target only after writeTo has returned, so a throwing write never
 * gets there.
 */
#include "res/package_replace.h"

#include "platform/file_write.h"

namespace qvt {

void writePackageReplacing(const DbpfWriter& writer, const std::filesystem::path& target, std::string_view ending) {
    TemporaryFile temporary(target, ending);
    writer.writeTo(temporary);
    temporary.replaceTarget();
}

}  // namespace qvt
