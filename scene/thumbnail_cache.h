// morv::ThumbnailCache: the character-creation thumbnails package, opened once, with each
// picture decoded the first time its id is asked for and kept, or the fact that there is
// none. Images are shared, so a picture handed out outlives the cache's own copy when the
// cache lets its images go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>

#include "media/image.h"

namespace qvt {
class DbpfPackage;
}

namespace qvt::morv {

inline constexpr uint32_t kThumbnailType = 0x0C7E9A76;

class ThumbnailCache {
public:
    // A package that cannot be opened is reported once under "MORV thumbnails" and leaves
    // a cache in which every id has no picture.
    explicit ThumbnailCache(const std::filesystem::path& packagePath);
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // The id's picture, or null when the package has none that decodes. Reading errors of
    // the package pass to the caller, and nothing is kept for the id then.
    std::shared_ptr<const RgbaImage> image(uint32_t id);
    // The pixel bytes of the pictures held.
    uint64_t totalBytes() const;
    // Ids asked for so far, with or without a picture.
    size_t imageCount() const { return images_.size(); }
    // Lets every picture go; the package stays open.
    void clearImages() { images_.clear(); }
    bool hasPackage() const { return package_ != nullptr; }

private:
    std::unique_ptr<DbpfPackage> package_;
    std::unordered_map<uint32_t, size_t> index_;  // id -> entry position, the first of equals
    std::map<uint32_t, std::shared_ptr<const RgbaImage>> images_;
};

}  // namespace qvt::morv
