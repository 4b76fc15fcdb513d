/*
 * Reads a neighborhood's terrain from bytes, writes it back and answers height queries on it.
 * readTerrain takes the fields in the order serialize writes them, checks sizes before it
 * allocates and throws FormatError on bad data. Heights lie row by row, columns to a row, with the
 * paint bytes as an optional second array. vertexHeight is the guarded access to one vertex, and
 * heightAt builds on it to interpolate between vertices.
 */
#include "modes/hood_world/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::hood {
namespace {

constexpr std::string_view kArrayName = "c2DArray";
// Three 32-bit words and the 8 letters of kArrayName: 12 + 8.
constexpr uint64_t kArrayHeadSize = 20;  // id, version, name length, name

std::string sizeText(uint64_t x, uint64_t y) { return std::to_string(x) + " by " + std::to_string(y); }

// The head of a c2DArray: id, version 1, the name; false when any differs.
bool readArrayHead(ByteReader& reader, const char* badId, const char* badVersion, const char* badName) {
    // Each mismatch throws with the caller's message for that part. On return the reader stands
    // just past the name, at the column count.
    if (reader.readU32() != kArrayClassId) throw FormatError(badId);
    if (reader.readU32() != 1) throw FormatError(badVersion);
    if (reader.readU32() != kArrayName.size()) throw FormatError(badName);
    // memcmp reads the raw buffer without the reader's own checks, so the bytes must be known to
    // be there first.
    reader.require(kArrayName.size());
    if (std::memcmp(reader.data + reader.offset, kArrayName.data(), kArrayName.size()) != 0) throw FormatError(badName);
    reader.offset += kArrayName.size();
    return true;
}

// Goes further than readArrayHead: it also writes the two dimensions, which the reading side takes
// itself.
void writeArrayHead(std::vector<uint8_t>& out, uint32_t columns, uint32_t rows) {
    appendU32(out, kArrayClassId);
    appendU32(out, 1);
    appendU32(out, static_cast<uint32_t>(kArrayName.size()));
    appendBytes(out, kArrayName);
    appendU32(out, columns);
    appendU32(out, rows);
}

}  // namespace

Terrain readTerrain(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    if (reader.readU32() != kTerrainType) throw FormatError("neighborhood terrain: bad class id");
    Terrain terrain;
    terrain.version = reader.readU32();
    if (terrain.version < 3) {
        throw FormatError("neighborhood terrain: version " + std::to_string(terrain.version) + " has no heights");
    }
    terrain.cellsX = reader.readU32();
    terrain.cellsY = reader.readU32();
    // Every grid, mesh and map of the view is sized from the cells: refused before any is.
    if (terrain.cellsX > kMaxTerrainCells || terrain.cellsY > kMaxTerrainCells) {
        throw FormatError("neighborhood terrain: " + sizeText(terrain.cellsX, terrain.cellsY) +
                          " cells is too large (at most " + sizeText(kMaxTerrainCells, kMaxTerrainCells) + ")");
    }
    terrain.word3 = reader.readU32();
    terrain.typeName = reader.readLengthString();
    readArrayHead(reader, "neighborhood terrain: bad height array id", "neighborhood terrain: bad height array version",
                  "neighborhood terrain: bad height array name");
    terrain.columns = reader.readU32();
    terrain.rows = reader.readU32();
    // Both 32-bit: their product fits 64 bits, and is compared without multiplying by 4.
    const uint64_t vertices = uint64_t{terrain.columns} * terrain.rows;
    // Bounds the allocation by the data present: 40 bytes left admit at most 10 vertices.
    if (vertices > reader.remaining() / 4) throw FormatError("neighborhood terrain: height array too large");
    // Needed besides the test above: with 0 columns the product is 0 whatever the row count, and a
    // long grid one column wide could also pass.
    if (terrain.columns > kMaxTerrainCells + 1 || terrain.rows > kMaxTerrainCells + 1) {
        throw FormatError("neighborhood terrain: height grid of " + sizeText(terrain.columns, terrain.rows) +
                          " vertices is too large (at most " + sizeText(kMaxTerrainCells + 1, kMaxTerrainCells + 1) + ")");
    }
    terrain.heights.resize(vertices);
    for (float& h : terrain.heights) h = reader.readF32();

    // The second array is optional; when the data ends here, paint stays empty.
    if (!reader.atEnd()) {
        if (reader.remaining() < kArrayHeadSize) throw FormatError("neighborhood terrain: bad second array");
        const char* bad = "neighborhood terrain: bad second array";
        readArrayHead(reader, bad, bad, bad);
        if (reader.remaining() < 8) throw FormatError("neighborhood terrain: bad second array size");
        const uint32_t columns = reader.readU32();
        const uint32_t rows = reader.readU32();
        // One byte per element, and the array must use up the rest of the data exactly.
        if (uint64_t{columns} * rows != reader.remaining()) {
            throw FormatError("neighborhood terrain: bad second array size");
        }
        const std::span<const uint8_t> paint = reader.slice(reader.offset);
        terrain.paint.assign(paint.begin(), paint.end());
        // The bytes were copied out through the slice, so the reader is moved to the end by hand
        // for expectEnd.
        reader.offset = reader.size;
    }
    expectEnd(reader, "neighborhood terrain");
    return terrain;
}

std::vector<uint8_t> Terrain::serialize() const {
    std::vector<uint8_t> out;
    out.reserve(64 + typeName.size() + heights.size() * 4 + paint.size());
    appendU32(out, kTerrainType);
    appendU32(out, version);
    appendU32(out, cellsX);
    appendU32(out, cellsY);
    appendU32(out, word3);
    appendU32(out, static_cast<uint32_t>(typeName.size()));
    appendBytes(out, typeName);
    writeArrayHead(out, columns, rows);
    for (const float h : heights) appendF32(out, h);
    // From version 4 the paint array is written even when empty; an older terrain gets one only if
    // it has paint.
    if (version >= 4 || !paint.empty()) {
        writeArrayHead(out, columns, rows);
        const uint64_t vertices = uint64_t{columns} * rows;
        // The paint is cut or filled with zeros to one byte per vertex, because the head promises
        // columns * rows and readTerrain refuses any other length. With 100 vertices and 80 paint
        // bytes, 20 zeros follow.
        const uint64_t kept = std::min<uint64_t>(vertices, paint.size());
        out.insert(out.end(), paint.begin(), paint.begin() + static_cast<std::ptrdiff_t>(kept));
        out.resize(out.size() + (vertices - kept), 0);
    }
    return out;
}

bool Terrain::hasWellFormedGrid() const {
    return !heights.empty() && heights.size() == uint64_t{columns} * rows;
}

// Indices outside the grid are pulled to the nearest border vertex, so the border heights continue
// outward. If there are fewer heights than columns * rows, a missing one reads as 0.
float Terrain::vertexHeight(int64_t i, int64_t j) const {
    if (heights.empty() || columns == 0 || rows == 0) return 0;
    i = std::clamp<int64_t>(i, 0, int64_t{columns} - 1);
    j = std::clamp<int64_t>(j, 0, int64_t{rows} - 1);
    const uint64_t index = uint64_t{columns} * static_cast<uint64_t>(j) + static_cast<uint64_t>(i);
    return index < heights.size() ? heights[index] : 0.0f;
}

float Terrain::heightAt(float x, float y) const {
    // Written so that a NaN point, which lies nowhere, is off the grid too.
    if (!(x >= 0) || !(y >= 0) || !(x <= static_cast<float>(cellsX) * kCellSize) ||
        !(y <= static_cast<float>(cellsY) * kCellSize) || heights.empty()) {
        return 0;
    }
    const auto cell = [](float v, uint32_t cells) {
        const float t = std::trunc(v / kCellSize);
        // The cap keeps the float within what the cast can hold. A point on the far border belongs
        // to the last cell: with 128 cells, x = 128 * kCellSize gives 128 and is lowered to 127.
        const int64_t c = std::isnan(t) ? 0 : static_cast<int64_t>(std::min(t, 4.0e9f));
        return std::min<int64_t>(int64_t{cells} - 1, c);
    };
    const int64_t cx = cell(x, cellsX), cy = cell(y, cellsY);
    const float h00 = vertexHeight(cx, cy), h10 = vertexHeight(cx + 1, cy);
    const float h01 = vertexHeight(cx, cy + 1), h11 = vertexHeight(cx + 1, cy + 1);
    const float fx = x - kCellSize * static_cast<float>(cx), fy = y - kCellSize * static_cast<float>(cy);
    // Each cell is two triangles split along the diagonal from h00 to h11, and this is the one
    // holding h10. With h00 = 0, h10 = 4 and h11 = 8, a point 0.75 of a cell along x and 0.25
    // along y gets 1 + 3 = 4. On the diagonal both formulas agree, so the surface has no step
    // there.
    if (fx > fy) return h00 + ((h11 - h10) * fy + (h10 - h00) * fx) / kCellSize;
    return h00 + ((h11 - h01) * fx + (h01 - h00) * fy) / kCellSize;
}

// The water height is kept as the raw word read from the data, so serialize writes back exactly
// the same bits.
float Terrain::waterHeight() const {
    float h;
    std::memcpy(&h, &word3, sizeof h);
    return h;
}

// Rounds to the nearest multiple of 0.1875: 0.3 is 1.6 steps, becomes 2 and gives 0.375. In the
// default rounding mode a tie goes to the even step, so 1.5 and 2.5 steps both become 2.
float snapHeight(float h) { return std::nearbyint(h / 0.1875f) * 0.1875f; }

}  // namespace qvt::hood
