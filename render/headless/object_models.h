// Which model draws an object: the names that mean none, and the model of an object block
// of a lot file. Both lot lightings and the lot scene's placement read them.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "res/resource_key.h"

namespace qvt {

class ResourceIndex;
struct LotObject;

// Lower-cased OBJD names to their keys, filled on first need.
using ObjdNameCache = std::optional<std::map<std::string, ResourceKey>>;

// The model that draws a lot object: the object's own model name when its CRES exists,
// else the model name of the OBJD its display name (without "_objt") names, else its own.
// An OBJD that cannot be read is reported once ("object definition") and skipped.
std::string lotObjectModelName(const ResourceIndex& index, const LotObject& object, ObjdNameCache& cache);

// Objects with these model names draw nothing: "", "nullModel", "noModel", "null",
// "placeholder".
bool isNoModelName(const std::string& name);

}  // namespace qvt
