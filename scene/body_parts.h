// The body-part catalogue of a game: every part a Tavi's body can be assembled from, read
// from the resource index. Bodies are not built yet: the catalogue is empty.
#pragma once

#include <vector>

#include "res/property_set.h"

namespace qvt {

class ResourceIndex;

using BodyPart = PropertySet;

std::vector<BodyPart> loadBodyParts(const ResourceIndex& index);

}  // namespace qvt
