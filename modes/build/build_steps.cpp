// Scripted build steps: a list of switches, each with a value of comma-separated fields,
// run as the pointer would run the tools, one printed line per tool result.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "modes/build/build_mode.h"
#include "modes/build/tools/terrain_tool.h"
#include "res/number_text.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Which tool's sounds a switch plays, and whether in their erasing form.
struct StepSound {
    int kind = 0;
    bool erase = false;
};

// Built once, on the first call. Terrain, stairs and dormer switches are left out because their
// own branches play the release sound; listing them here would play it twice.
const std::map<std::string, StepSound>& soundTable() {
    static const std::map<std::string, StepSound> table = {
        {"--wall", {BuildTool::Wall, false}},
        {"--room", {BuildTool::Room, false}},
        {"--delete-wall", {BuildTool::Wall, true}},
        {"--fence", {BuildTool::Fence, false}},
        {"--delete-fence", {BuildTool::Fence, true}},
        {"--roof", {BuildTool::Roof, false}},
        {"--delete-roof", {BuildTool::Roof, true}},
        {"--pool", {BuildTool::Pool, false}},
        {"--delete-pool", {BuildTool::Pool, true}},
        {"--erase-pool", {BuildTool::Pool, true}},
        {"--foundation", {BuildTool::Foundation, false}},
        {"--delete-foundation", {BuildTool::Foundation, true}},
        {"--floor", {BuildTool::Floor, false}},
        {"--floor-click", {BuildTool::Floor, false}},
        {"--wallpaper", {BuildTool::WallCovering, false}},
        {"--wallpaper-flood", {BuildTool::WallCovering, false}},
        {"--wallpaper-room", {BuildTool::WallCovering, false}},
    };
    return table;
}

// The value with one comma appended, cut at every comma.
std::vector<std::string> splitFields(const std::string& value) {
    // There is at least one field, so f[0] can be read even for an empty value. "1,,3" gives three
    // fields with an empty middle one, and "5," gives "5" and an empty one.
    std::vector<std::string> fields;
    std::string field;
    for (const char c : value + ",") {
        if (c == ',') {
            fields.push_back(std::move(field));
            // A moved-from string has unspecified content, so it must be cleared before the next
            // field is gathered.
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// "x,y,facing" as a scan of "%d,%d,%d" reads it, each number by parseStoi's rules: the
// numbers read in order up to the first that does not read (or lies outside int); those
// not read keep their values. The count read.
int scanPlacement(const std::string& text, int values[3]) {
    // "3,4" returns 2 and leaves the third value as the caller set it. Spaces may precede a number
    // but not a comma: "3, 4" reads two numbers, "3 ,4" only one.
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != ',') return i;
            ++p;
        }
        const char* start = p;
        while (std::isspace(static_cast<unsigned char>(*start))) ++start;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not reset it on success, so an older ERANGE
        // would otherwise reject a good number.
        errno = 0;
        const long long v = std::strtoll(start, &end, 10);
        // If end has not moved, no digits were read. The int limits are tested separately because
        // long long holds far more.
        if (end == start || errno == ERANGE || v < INT_MIN || v > INT_MAX) return i;
        values[i] = static_cast<int>(v);
        p = end;
    }
    return 3;
}

}  // namespace

// Runs after the edit is done and replays the sounds of a pointer stroke around its result: press,
// sections, release. Then it prints the line and, for a real change, announces it.
void BuildMode::reportStep(const std::string& name, const std::string& value, const BuildEditResult& result) {
    if (const auto it = soundTable().find(name); it != soundTable().end()) {
        const StepSound sound = it->second;
        // Press and release sound for failed edits too; only the section sounds need success.
        toolPressSound(sound.kind, sound.erase);
        if (result.ok && playSound) {
            if (sound.kind == BuildTool::Wall || sound.kind == BuildTool::Room || sound.kind == BuildTool::Fence) {
                // One sound per section, at most eight: a count of 2 plays two, a count of 12
                // plays eight.
                for (int32_t i = 0; i < std::min(result.count, 8); ++i)
                    playSound(sound.erase ? "ui_build_walldelete_section" : "ui_build_wall_section");
            } else if (sound.kind == BuildTool::Foundation && !sound.erase) {
                playSound("ui_build_deck_section");
            }
        }
        toolReleaseSound(sound.kind, sound.erase, result);
    }
    std::string suffix;
    // A failure with code 0 has no game message to look up, so its line carries only the result's
    // own message.
    if (!result.ok && result.errorCode != 0) {
        std::string text = gameMessage(result.errorCode);
        if (text.empty()) text = fallbackMessage(result);
        char code[16];
        // At least two hex digits, so 10 prints as 0x0A. The longest form of a 32-bit code, ten
        // characters and the terminator, fits the buffer.
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(result.errorCode));
        suffix = std::string(" [") + code + " \"" + text + "\"]";
    }
    // The two escaped bytes are the section sign in UTF-8. The funds are read now, after the edit,
    // so they include its cost.
    std::printf("quolvet: build: %s %s: %s%s%s (funds \xC2\xA7%d)\n", name.c_str(), value.c_str(),
                result.ok ? "" : "FAILED: ", result.message.c_str(), suffix.c_str(), vm.householdFunds());
    // An edit that succeeded but changed nothing has count 0 and is not published.
    if (result.ok && result.count != 0) publishLotChange();
}

// Expects at least three fields, which the caller checks: a word or paint name, x and y, then
// optionally repeats and brush size. It selects the tool, runs the whole stroke at one point, and
// plays the sounds only once the result is known.
BuildEditResult BuildMode::runTerrainStep(const std::string& name, const std::vector<std::string>& f) {
    int mode = 0;
    const TextureCatalogEntry* paint = nullptr;
    if (name == "--terrain") {
        const std::string& word = f[0];
        // A word that is not listed counts as mode 0 and is not refused.
        mode = word == "lower" ? 1 : word == "flatten" ? 2 : word == "smooth" ? 3 : word == "water" ? 6 : 0;
    } else if (f[0] == "erase") {
        mode = 5;
    } else {
        // An unknown paint stops the script, whereas an unknown --terrain word does not. The
        // pointer stays null for every mode but 4, and the stroke then gets an empty texture name.
        paint = catalog.findTerrainPaint(f[0]);
        if (!paint) throw std::runtime_error("--terrain-paint: no paint \"" + f[0] + "\"");
        mode = 4;
    }
    selectTerrainTool(mode, paint);
    // Lowering takes the second mask and water the third, or the second if the third is empty; the
    // other modes take the first.
    const std::vector<uint8_t>& mask = mode == 1   ? catalog.brushMask2
                                       : mode == 6 ? (catalog.brushMask3.empty() ? catalog.brushMask2 : catalog.brushMask3)
                                                   : catalog.brushMask1;
    const float x = parseStof(f[1]), y = parseStof(f[2]);
    // "lower,12,8" runs 10 repeats with size 1, and "lower,12,8,25,2" runs 25 with size 2.
    const int repeats = f.size() < 4 ? 10 : scriptIntArg(f, 3);
    const int size = f.size() < 5 ? 1 : scriptIntArg(f, 4);
    const BuildEditResult result = runTerrainStroke(*builder, static_cast<TerrainMode>(mode), x, y, repeats, size, mask,
                                                    paint ? paint->texture : std::string());
    toolPressSound(BuildTool::Terrain, mode == 5);
    // The stroke is already over, so a loop begun by the press sound is stopped before the
    // release.
    stopToolLoop();
    toolReleaseSound(BuildTool::Terrain, mode == 5, result);
    return result;
}

// Each switch either changes tool state that later steps use, or makes an edit and stores its
// result; reportStep runs only when there is one. A thrown error leaves the loop at once, so the
// steps after it do not run, while those before it stay done.
void BuildMode::runBuildSteps(const std::vector<std::string>& args) {
    if (!panelShown) return;
    // Starts past args[0] and advances by one, so a value is also tried as a name on the next
    // pass; it matches nothing unless it spells a switch. The last argument can only be a value.
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string& name = args[i];
        const std::string& value = args[i + 1];
        const std::vector<std::string> f = splitFields(value);
        // Guards the branches that index several fields. A switch with too few fields matches no
        // branch and passes without a printed line.
        const auto n = f.size();
        const auto arg = [&](size_t k) { return scriptIntArg(f, k); };
        std::optional<BuildEditResult> result;
        if (name == "--build-open") {
            selectCategory(arg(0), arg(1));
        } else if (name == "--build-funds") {
            // Sets the funds to a target by adding the difference: a target of 500 from 20000 adds
            // -19500.
            vm.addFunds(arg(0) - vm.householdFunds());
        } else if (name == "--build-level") {
            // Stays in force for all later steps that take the current level.
            level = arg(0);
        } else if (name == "--build-tool") {
            if (value == "pool") selectPoolTool();
        } else if (name == "--wall" && n >= 4) {
            result = builder->drawWall(level, arg(0), arg(1), arg(2), arg(3));
            selectWallTool(false);
        } else if (name == "--room" && n >= 4) {
            result = builder->buildRoom(level, arg(0), arg(1), arg(2), arg(3));
            selectWallTool(true);
        } else if (name == "--delete-wall" && n >= 4) {
            result = builder->deleteWalls(level, arg(0), arg(1), arg(2), arg(3));
        } else if (name == "--fence" && n >= 5) {
            const FenceCatalogEntry* fence = catalog.findFence(f[4]);
            if (!fence) throw std::runtime_error("--fence: no fence \"" + f[4] + "\"");
            selectFence(*fence);
            result = builder->drawFence(level, arg(0), arg(1), arg(2), arg(3), *fence);
        } else if (name == "--delete-fence" && n >= 4) {
            result = builder->deleteFences(level, arg(0), arg(1), arg(2), arg(3));
        } else if (name == "--roof" && n >= 4) {
            // Style 5 applies when the fifth field is absent.
            const int style = n == 4 ? 5 : arg(4);
            selectRoofTool(style);
            result = builder->placeRoof(level, arg(0), arg(1), arg(2), arg(3), style);
        } else if (name == "--delete-roof" && n >= 2) {
            result = builder->deleteRoof(level, parseStof(f[0]), parseStof(f[1]));
        } else if (name == "--roof-pattern") {
            // Looked up by the whole value rather than a field, so a comma in the name does no
            // harm.
            const TextureCatalogEntry* pattern = catalog.findRoofPattern(value);
            if (!pattern) throw std::runtime_error("--roof-pattern: no pattern \"" + value + "\"");
            result = builder->setRoofPattern(pattern->guid);
        } else if (name == "--pool" && n >= 4) {
            selectPoolTool();
            result = builder->digPool(arg(0), arg(1), arg(2), arg(3));
        } else if (name == "--delete-pool" && n >= 2) {
            result = builder->deletePool(arg(0), arg(1));
        } else if (name == "--erase-pool" && n >= 4) {
            result = builder->erasePool(arg(0), arg(1), arg(2), arg(3));
        } else if (name == "--foundation" && n >= 4) {
            const int kind = n > 4 ? arg(4) : 0;
            selectFoundation(kind);
            result = builder->buildFoundation(arg(0), arg(1), arg(2), arg(3), kind);
        } else if (name == "--delete-foundation" && n >= 4) {
            result = builder->deleteFoundation(arg(0), arg(1), arg(2), arg(3));
        } else if ((name == "--terrain" || name == "--terrain-paint") && n >= 3) {
            result = runTerrainStep(name, f);
        } else if (name == "--floor-rotation") {
            // Kept for later steps: --floor uses it when no sixth field is given, --floor-click in
            // every case.
            floorRotation = arg(0);
        } else if (name == "--floor" && n >= 5) {
            const BuildCatalogEntry* pattern = scriptPattern(name, f[4], true);
            // The lookup can yield no pattern. The tool then keeps its covering, but the edit
            // still runs and is handed the null.
            if (pattern) selectCovering(*pattern);
            const int rotation = n > 5 ? arg(5) : floorRotation;
            result = builder->paintFloor(level, arg(0), arg(1), arg(2), arg(3), pattern, 15, rotation);
        } else if (name == "--floor-click" && n >= 3) {
            const float x = parseStof(f[0]), y = parseStof(f[1]);
            const BuildCatalogEntry* pattern = scriptPattern(name, f[2], true);
            if (pattern) selectCovering(*pattern);
            // The exact point decides which part of the tile is painted, so it is needed before x
            // and y are cut to tile numbers. The region is that one tile.
            const int quarters = builder->halfTileQuarters(level, x, y);
            const int32_t xi = vm::tileCoordinate(x), yi = vm::tileCoordinate(y);
            result = builder->paintFloor(level, xi, yi, xi, yi, pattern, quarters, floorRotation);
        } else if ((name == "--wallpaper" || name == "--wallpaper-flood") && n >= 6) {
            const BuildCatalogEntry* pattern = scriptPattern(name, f[5], false);
            if (name == "--wallpaper") {
                // Any text but "r" or "l" gives side 0 here, while the flood form has no neutral
                // side and takes anything but "l" as 1.
                const int side = f[4] == "r" ? 1 : f[4] == "l" ? -1 : 0;
                result = builder->paintWallRun(level, arg(0), arg(1), arg(2), arg(3), side, pattern);
            } else {
                const int side = f[4] == "l" ? -1 : 1;
                result = builder->coverWallsRoundRoom(level, arg(0), arg(1), arg(2), arg(3), side, pattern);
            }
            if (pattern) selectCovering(*pattern);
        } else if (name == "--wallpaper-room" && n >= 3) {
            const BuildCatalogEntry* pattern = scriptPattern(name, f[2], false);
            result = builder->coverRoomWalls(level, arg(0), arg(1), pattern);
        } else if (name == "--door") {
            const size_t at = value.find('@');
            // Without an '@' the position is npos, and substr then returns the whole value as the
            // name.
            const std::string objectName = value.substr(0, at);
            const ObjectCatalogEntry* entry = objects.find(objectName);
            if (!entry) throw std::runtime_error("--door: no build object \"" + objectName + "\"");
            holdBuildObject(*entry);
            if (at != std::string::npos) {
                // The numbers that do not read keep these values: "name@5,6" places at 5,6 with
                // facing 2, and the last argument tells placeHeldObject that the text was
                // incomplete.
                int values[3] = {0, 0, 2};
                const int read = scanPlacement(value.substr(at + 1), values);
                placeHeldObject(values[0], values[1], values[2], read < 3);
            }
        } else if (name == "--build-design") {
            selectDesignTool();
            // The remaining fields are acted on only if the design was applied, and in order:
            // "7,2:3,accept" chooses 3 for 2 and then confirms. Fields that fit no form are
            // skipped.
            if (applyDesign(static_cast<int16_t>(arg(0)), {560, 420})) {
                for (size_t k = 1; k < n; ++k) {
                    int a = 0, b = 0;
                    if (f[k] == "accept") designTool->confirm();
                    else if (f[k] == "cancel") designTool->revertPreview();
                    else if (std::sscanf(f[k].c_str(), "%d:%d", &a, &b) == 2) designTool->choose(a, b);
                }
            }
        } else if (name == "--stairs" && n >= 5) {
            const ModularStairsEntry* set = catalog.modularStairsById(arg(0));
            if (!set) throw std::runtime_error("--stairs: no modular stairs " + f[0]);
            selectStairs(*set);
            std::optional<std::pair<float, float>> endPoint;
            // The end point needs both coordinates, so six fields count as none given.
            if (n >= 7) endPoint = std::pair{parseStof(f[5]), parseStof(f[6])};
            const bool whole = n >= 8 && f[7] == "whole";
            result = builder->placeStairs(*set, {arg(1), arg(2), arg(3)}, arg(4), endPoint, whole);
            toolReleaseSound(BuildTool::Stairs, false, *result);
        } else if ((name == "--fence-arch" || name == "--delete-fence-arch") && n >= 4) {
            // With no arches in the catalogue the step gives no result and prints nothing.
            // Otherwise the first entry is used for both placing and deleting.
            if (!catalog.fenceArches.empty()) {
                const int32_t archLevel = n > 4 ? arg(4) : level;
                const FenceArchEntry& arch = catalog.fenceArches.front();
                result = name == "--fence-arch" ? builder->placeArch(archLevel, arg(0), arg(1), arg(2), arg(3), arch)
                                                : builder->deleteArch(archLevel, arg(0), arg(1), arg(2), arg(3), &arch);
            }
        } else if (name == "--dormer" && n >= 4) {
            // An id that is not in the catalogue only skips the tool selection; the builder is
            // still asked and its answer reported.
            if (const RoofCatalogEntry* roof = catalog.roofById(arg(0))) selectDormer(*roof);
            result = builder->placeDormer(arg(0), n > 4 ? arg(4) : level, arg(1), arg(2), arg(3));
            toolReleaseSound(BuildTool::Roof, false, *result);
        } else if (name == "--railing" && n >= 2) {
            selectRailingTool();
            result = builder->setRailing(static_cast<int16_t>(arg(0)), arg(1) != 0 ? 1 : 0, n > 2 && f[2] == "delete");
        } else if (name == "--fireplace" && n >= 4) {
            const FireplaceEntry* fireplace = nullptr;
            // The scan does not stop at a match, so the last entry with the id is the one held.
            for (const FireplaceEntry& entry : catalog.fireplaces)
                if (entry.id == arg(0)) fireplace = &entry;
            if (!fireplace) throw std::runtime_error("--fireplace: no fireplace " + f[0]);
            holdFireplace(*fireplace);
            // Gives no result here, so reportStep is not called for this switch, just as for
            // --door.
            placeHeldFireplace(arg(1), arg(2), arg(3));
        } else if (name == "--delete-fireplace" && n >= 1) {
            result = builder->sellFireplace(static_cast<int16_t>(arg(0)));
        } else if (name == "--delete-stairs" && n >= 1) {
            result = builder->sellModularStairs(static_cast<int16_t>(arg(0)));
            toolReleaseSound(BuildTool::Stairs, true, *result);
        } else if (name == "--auto-roof") {
            // Set anew by each --auto-roof, so leaving out "keep" clears what an earlier one set.
            preserveRoofs = n > 1 && f[1] == "keep";
            runAutoRoof(arg(0));
        } else if (name == "--build-day-night") {
            // The action is a callback that may be unset, and calling an empty one would throw.
            if (panelActionA) panelActionA();
        } else if (name == "--build-undo") {
            undo();
        } else if (name == "--build-redo") {
            redo();
        }
        // Runs after every pass, also for steps without a result such as undo, and before the
        // report.
        syncHistory();
        if (result) reportStep(name, value, *result);
    }
    // Pushes the lines out now, since stdout is buffered when it goes to a file or pipe. The
    // preview is then refreshed once for the final state, not for each step.
    std::fflush(stdout);
    updatePreview();
}

}  // namespace qvt
