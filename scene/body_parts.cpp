#include "scene/body_parts.h"

namespace qvt {

std::vector<BodyPart> loadBodyParts(const ResourceIndex&) { return {}; }

}  // namespace qvt
