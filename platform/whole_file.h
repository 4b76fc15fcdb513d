// Files read whole when they are opened, for callers that go on to read most of a file in
// many small pieces: one read instead of one system call a piece.
#pragma once

#include <memory>

#include "platform/file_access.h"

namespace qvt {

// The real file system, each file read whole at open and served from memory.
const std::shared_ptr<const FileOpener>& wholeDiskFiles();

}  // namespace qvt
