/*
 * Scores a person's surroundings from -100 to 100. environmentCells starts from the wall and floor
 * sums in rooms.baseScores, adds the objects in the world and turns the sums into capped parts.
 * environmentScore then takes the cell of the person's room, or combines nearby cells in room 0,
 * and adds a light term. Both sides find cells through environmentKey, so they depend on the same
 * numbering.
 */
#include "vm/primitives/environment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/primitives/motives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

namespace od {
inline constexpr int Share = 7;
inline constexpr int Kind = 59;
inline constexpr int Penalty = 86;
}  // namespace od

// A triangle with 1 at zero that falls to 0 at -1 and 1; both -0.5 and 0.5 give 0.5.
float tent(float t) {
    if (t > -1 && t <= 0) return t + 1;
    if (t > 0 && t < 1) return 1 - t;
    return 0;
}

// The room-size curve (global STR# 700, string 0), re-parsed when its text changes.
const MotiveCurve& roomSizeCurve(VM& vm) {
    static std::optional<std::string> text;
    static MotiveCurve curve;
    const StringTable* table = vm.library.stringTable(kGlobalGroup, 700);
    const std::string current = table && table->countForLanguage(1) > 0 ? table->get(0, 1) : std::string();
    // The empty optional makes the first call parse even when the string is empty.
    if (!text || *text != current) {
        text = current;
        curve = MotiveCurve::parse(current, 32);
    }
    return curve;
}

float cellScoreOf(const std::map<int32_t, EnvironmentCell>& cells, int32_t key) {
    if (key < 0) return 0;
    const auto it = cells.find(key);
    return it == cells.end() ? 0 : cellScore(it->second);
}

}  // namespace

// Room 0 is split into squares of five tiles with keys 0 to 65535, and positive rooms lie above
// that. In room 0, (12, 7) falls in column 2 of row 1 and gets 2 + 256 = 258. Room -1 has no cell.
int32_t environmentKey(int room, float x, float y) {
    if (room == -1) return -1;
    if (room != 0) return room + 65536;
    auto cell = [](float v) {
        const float c = v / 5;
        // NaN passes through clamp, and converting it to an integer would be undefined, so it is
        // caught first.
        return std::isnan(c) ? 0 : static_cast<int32_t>(std::clamp(c, 0.0f, 255.0f));
    };
    return cell(x) + 256 * cell(y);
}

float cellScore(const EnvironmentCell& cell) {
    // Only the parts are limited; the penalties come off afterwards, so a cell can score below
    // -100.
    const float parts = std::clamp(cell.objectsPart + cell.wallsPart + cell.floorsPart, -100.0f, 100.0f);
    return parts - (cell.objectPenalty + cell.wallPenalty + cell.floorPenalty);
}

std::map<int32_t, EnvironmentCell> VM::environmentCells() {
    std::map<int32_t, EnvironmentCell> cells;
    for (const auto& [key, base] : rooms.baseScores) {
        EnvironmentCell& cell = cells[key];
        cell.wallValue = base.wallValue;
        cell.wallPenalty = base.wallPenalty;
        cell.wallSides = base.wallSides;
        cell.floorValue = base.floorValue;
        cell.floorPenalty = base.floorPenalty;
        cell.floorTiles = base.floorTiles;
    }
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || object->person || !object->definition) continue;
        const Objd& own = *object->definition;
        if (objdWordCount(own) >= 8 && (objdWord(own, 7) == 2 || objdWord(own, 7) == 6)) continue;
        const int16_t lead = object->data[data::MultiTileLead];
        // Only the lead part counts, so an object of several tiles is not added once per tile.
        if (lead != 0 && lead != object->id) continue;
        if (object->x < 0 || object->y < 0) continue;
        if (walkMap && (object->x >= static_cast<float>(walkMap->width()) ||
                        object->y >= static_cast<float>(walkMap->height()))) {
            continue;
        }
        const int32_t key = environmentKey(object->data[data::RoomNumber], object->x, object->y);
        if (key < 0) continue;
        const Objd* definition = objdWord(own, 8) != 0 && objdWordCount(own) >= 9 ? leadDefinition(*object) : &own;
        const int16_t value = definition && objdWordCount(*definition) >= 17
                                  ? static_cast<int16_t>(objdWord(*definition, 16))
                                  : int16_t{0};
        EnvironmentCell& cell = cells[key];
        // The share is a percentage and a negative one counts as 0: a value of 300 with a share of
        // 50 adds 150. The value itself may be negative and lower the sum.
        cell.objectValue += static_cast<float>(value) * std::max(0.0f, object->data[od::Share] / 100.0f);
        cell.objectPenalty += static_cast<float>(std::max<int16_t>(0, object->data[od::Penalty]));
        cell.objects += 1;
        if (object->data[od::Kind] == 22) ++cell.kind22;
        if (object->data[od::Kind] == 23) ++cell.kind23;
    }
    const MotiveCurve& curve = roomSizeCurve(*this);
    for (auto& [key, cell] : cells) {
        cell.objectsPart = 0;
        if (cell.floorTiles > 0) {
            // The curve is read at the side of a square of the same area, so 16 floor tiles look
            // up 4. The objects give at most 50 points, floors and walls at most 25 each.
            const float c = curve.valueAt(std::sqrt(cell.floorTiles));
            if (c > 0) cell.objectsPart = std::min(1.0f, std::max(0.0f, cell.objectValue / c)) * 0.5f * 100;
        }
        cell.floorsPart =
            cell.floorTiles > 0 ? std::max(0.0f, std::min(1.0f, cell.floorValue / cell.floorTiles / 23) * 0.25f * 100) : 0;
        cell.wallsPart =
            cell.wallSides > 0 ? std::max(0.0f, std::min(1.0f, cell.wallValue / cell.wallSides / 14) * 0.25f * 100) : 0;
    }
    return cells;
}

std::optional<float> VM::lightLevelAt(int level, float x, float y) const {
    if (!services.lightQuery) return std::nullopt;
    return services.lightQuery(level, x, y);
}

float VM::environmentScore(const Object& person, const std::map<int32_t, EnvironmentCell>& cells) {
    const bool inWorld = person.x >= 0 && person.y >= 0;
    const int room = inWorld ? person.data[data::RoomNumber] : -1;
    const int32_t key = environmentKey(room, person.x, person.y);
    if (key < 0) return 0;
    const std::optional<float> light = lightLevelAt(person.level, person.x, person.y);
    float place = 0;
    if (key > 65535) {
        place = cellScoreOf(cells, key);
    } else {
        // Coordinates in cells, shifted so that whole numbers fall on cell centres.
        const float u = person.x / 5 - 0.5f;
        const float v = person.y / 5 - 0.5f;
        const int row = tileCoordinate(v);
        const int column = tileCoordinate(u);
        for (int i = row - 2; i <= row + 2; ++i) {
            for (int j = column - 2; j <= column + 2; ++j) {
                // Beyond the grid a key would name a cell of another row: column 256 of row 0 has
                // the key of column 0 in row 1.
                if (i < 0 || i > 255 || j < 0 || j > 255) continue;
                // The weight reaches zero two cells away; a person at a cell's centre gives it 1
                // and the next cell along an axis 0.5.
                const float weight = tent((u - j) * 0.5f) * tent((v - i) * 0.5f);
                if (weight != 0) place += weight * cellScoreOf(cells, j + 256 * i);
            }
        }
    }
    // Light only takes points away: 0.9 or more costs nothing, 0.725 costs 10, and 0.55 or less
    // costs 20. An unknown level costs nothing.
    const float lightTerm = light ? (std::min(1.0f, std::max(0.0f, (*light - 0.55f) / 0.35f)) - 1) * 0.2f * 100 : 0.0f;
    return std::clamp(lightTerm + place, -100.0f, 100.0f);
}

// Builds the cells anew on each call; to score several persons, build them once and call
// environmentScore.
float VM::environmentScoreOf(const Object& person) { return environmentScore(person, environmentCells()); }

void VM::printEnvironmentLine(const Object& person, float score) {
    const std::optional<float> light = lightLevelAt(person.level, person.x, person.y);
    char lightText[32] = "unknown";
    if (light) std::snprintf(lightText, sizeof lightText, "%f", static_cast<double>(*light));
    std::fprintf(stderr, "environment: tick %llu %02d:%02d Tavi %d room %d at (%.1f, %.1f, %d): %.3f, light %s\n",
                 static_cast<unsigned long long>(clock.tickCount), clock.hour, clock.minute, person.id,
                 person.data[data::RoomNumber], static_cast<double>(person.x), static_cast<double>(person.y),
                 int(person.level), static_cast<double>(score), lightText);
}

bool VM::roomIsFlagged(int room) const {
    if (room <= 0) return true;
    const auto it = rooms.table.find(room);
    // The value counts only when its bit in known is set; a positive room without an entry is not
    // flagged.
    return it != rooms.table.end() && (it->second.known & 0x02) && it->second.values[1] != 0;
}

}  // namespace qvt::vm
