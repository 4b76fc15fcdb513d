// How a camera_config fuzz input is cut into files: at each NUL byte, into at most
// kCameraFileCount files of the folder, the first the one loaded.
#pragma once

#include <cstddef>

namespace qvt::seeds {

inline constexpr size_t kCameraFileCount = 4;
inline constexpr const char* kCameraFileNames[kCameraFileCount] = {"cameras.txt", "more.txt", "sub/deep.txt",
                                                                   "sub/loop.txt"};

}  // namespace qvt::seeds
