#include "res/package_replace.h"

#include <system_error>

#include "platform/file_write.h"

namespace qvt {

std::filesystem::path temporaryBeside(const std::filesystem::path& target, std::string_view suffix) {
    std::filesystem::path temp = target;
    temp += std::string(suffix);
    return temp;
}

void writePackageReplacing(const DbpfWriter& writer, const std::filesystem::path& target, std::string_view suffix) {
    const std::filesystem::path temp = temporaryBeside(target, suffix);
    try {
        writer.writeTo(temp);
        replaceFileAtomically(temp, target);
    } catch (...) {
        // Something else under that name (a folder, a FIFO) is not ours to remove.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(temp, ignored)))
            std::filesystem::remove(temp, ignored);
        throw;
    }
}

}  // namespace qvt
