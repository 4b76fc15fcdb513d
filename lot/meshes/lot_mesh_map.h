// LotMeshMap: the lot mesh builders' meshes by name, a kind, a colon and a material
// ("floor:", "wall:", "walltop:", "floorthickness:", "water:"), "#mask" and a mask index
// appended for masked walls; a name is created empty on first use. Also what every builder
// skips: house items whose coordinates the meshes cannot take.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "res/resource_index.h"
#include "scene/mesh_data.h"

namespace qvt {

struct Lot;
struct LotObject;
struct LotPool;
struct LotWall;
struct FencePost;

using LotMeshMap = std::map<std::string, MeshData>;

// Walls, fence posts, pools and the objects that may cut wall holes, each skipped by the
// meshes when one of its coordinates is not finite or lies beyond ±2^20.
bool usableWall(const LotWall& wall);
bool usablePost(const FencePost& post);
bool usablePool(const LotPool& pool);
bool usableMaskObject(const LotObject& object);
// How many of the lot's are not usable; the scene build reports them once.
size_t unusableHouseItems(const Lot& lot);

// findByName for names the lot's file gives: one whose group prefix does not parse is not
// found rather than an error.
std::optional<ResourceRef> findNamed(const ResourceIndex& resources, const std::string& name, uint32_t type);

}  // namespace qvt
