/*
 * Turns a comma-separated string into locomotion entries, picks which string a Tavi uses, and
 * blends two finished walk sets into one. The top of the locomotion stack and the running, turn
 * and pose flags choose a string index, and parseLocoList splits the text found there into name,
 * motion and rate. locoKeyPrefix builds its text from the same stack top, so a change of set
 * changes the prefix too. A real blend leaves its clips sorted with the heaviest first.
 */
#include "vm/routing/loco_tables.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "res/string_table.h"
#include "vm/primitives/animation_names.h"
#include "vm/code_library.h"
#include "vm/records/locomotion_stack.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The decimal number at the start of the text, 0 when it is not one; one past the float
// range saturates.
float rateOf(std::string_view text) {
    // strtof needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string copy(trim(text));
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    // An end pointer that has not moved means no number was read. NaN is caught here because clamp
    // would let it through.
    if (end == copy.c_str() || std::isnan(value)) return 0;
    return std::clamp(value, -FLT_MAX, FLT_MAX);
}

void sortByWeight(std::vector<WalkClip>& clips) {
    // Clips of equal weight keep their order, so in a blend the first set's clip wins a tie for
    // main animation.
    std::stable_sort(clips.begin(), clips.end(), [](const WalkClip& a, const WalkClip& b) { return a.weight > b.weight; });
}

}  // namespace

std::vector<LocoTableEntry> parseLocoList(std::string_view text, bool turnList) {
    // Longer names stand before the names they contain. The search takes the first hit, so with
    // "turnAndGo" ahead of it "turnAndGoShort" would never be found.
    static constexpr std::string_view kTurnMotions[] = {"turnInPlace", "turnAndGoShort", "turnAndGo", "turnAndStopShort",
                                                        "turnAndStop"};
    std::vector<LocoTableEntry> entries;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string_view piece = trim(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        LocoTableEntry entry;
        if (const size_t open = piece.find('('); open != std::string_view::npos) {
            std::string_view motion = piece.substr(open + 1);
            motion = motion.substr(0, motion.find(')'));
            motion = trim(motion.substr(0, motion.find('@')));
            entry.motion = std::string(motion);
            piece = trim(piece.substr(0, open));
        }
        if (const size_t at = piece.find('@'); at != std::string_view::npos) {
            const float rate = rateOf(piece.substr(at + 1));
            // The floor keeps the rate positive: "@0", "@-2" and "@abc" all become 0.01.
            entry.rate = rate > 0.01f ? rate : 0.01f;
            piece = piece.substr(0, at);
        }
        entry.animation = std::string(trim(piece));
        if (turnList && entry.motion.empty()) {
            const std::string name = lower(entry.animation);
            for (std::string_view motion : kTurnMotions) {
                if (name.find(lower(motion)) != std::string::npos) {
                    entry.motion = std::string(motion);
                    break;
                }
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// The top of the locomotion stack; the global group's first set when it is empty.
LocomotionEntry locoTop(const Object& tavi) {
    if (tavi.locomotion.empty()) return {static_cast<int32_t>(kGlobalGroup), 0};
    return tavi.locomotion.back();
}

}  // namespace

std::vector<LocoTableEntry> locoTableEntries(VM& vm, const Object& tavi, bool running, bool turnList, bool poseList) {
    const LocomotionEntry top = locoTop(tavi);
    const StringTable* table = vm.library.stringTable(static_cast<uint32_t>(top.group), kLocomotionSets);
    if (!table || top.index < 0) return {};
    // A set takes six strings: turn, walk, pose, then the same three for running. The running pose
    // list of set 2 is 2 * 6 + 2 + 3 = 17. A pose request outranks a turn request.
    const int64_t index = int64_t{top.index} * 6 + (poseList ? 2 : turnList ? 0 : 1) + (running ? 3 : 0);
    return parseLocoList(table->get(static_cast<size_t>(index), 1), !poseList && turnList);
}

std::string locoKeyPrefix(const Object& tavi) {
    const LocomotionEntry top = locoTop(tavi);
    return std::to_string(static_cast<uint32_t>(top.group)) + ":" + std::to_string(top.index) + ":" + agePrefix(tavi) +
           ":" + genderWord(tavi) + ":" + std::to_string(tavi.data[17]);
}

std::optional<int> variantSlot(std::string_view name, std::string_view prefix) {
    // Only the prefix's length is used; the name is not compared with it. A name no longer than
    // the prefix gives slot 0.
    std::string_view rest = name.substr(std::min(prefix.size(), name.size()));
    int value = 0;
    for (size_t i = 0; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
        value = value * 10 + (rest[i] - '0');
        // Testing after each digit stops a long number before it can overflow. After the prefix
        // "walk", "walk07" gives 7 and "walk20" gives none.
        if (value > 19) return std::nullopt;
    }
    return value;
}

WalkAnimationSet blendWalkSets(const WalkAnimationSet& a, const WalkAnimationSet& b, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    // These two exits also guarantee that d is above zero and that the mixed list has a front
    // clip. The poses come from `a` on each path.
    if (b.clips.empty() || b.cycleDuration <= 0 || x <= 0) return a;
    if (a.clips.empty() || a.cycleDuration <= 0 || x >= 1) {
        WalkAnimationSet out = b;
        out.poses = a.poses;
        return out;
    }
    WalkAnimationSet out;
    const float d = (1 - x) * a.cycleDuration + x * b.cycleDuration;
    out.cycleDuration = d;
    // Distance per mixed cycle over its duration, not a plain average of speeds: speeds 2 and 1
    // with cycles 1 and 0.5 at x = 0.5 give (1 + 0.25) / 0.75, about 1.67.
    out.speed = ((1 - x) * a.speed * a.cycleDuration + x * b.speed * b.cycleDuration) / d;
    out.running = a.running;
    for (const WalkClip& clip : a.clips) {
        // Rates are rescaled so that clips of both sets complete a cycle in the same time d. With
        // cycles 1 and 0.5 mixed to 0.75, a rate of 1 becomes 1.33 here and 0.67 below.
        out.clips.push_back({clip.name, clip.weight * (1 - x), clip.mirrored, a.cycleDuration * clip.rate / d, -1});
    }
    for (const WalkClip& clip : b.clips) {
        out.clips.push_back({clip.name, clip.weight * x, clip.mirrored, b.cycleDuration * clip.rate / d, -1});
    }
    sortByWeight(out.clips);
    out.mainAnimation = out.clips.front().name;
    out.poses = a.poses;
    return out;
}

std::vector<WalkClip> allClips(const WalkAnimationSet& set) {
    std::vector<WalkClip> clips = set.clips;
    clips.insert(clips.end(), set.poses.begin(), set.poses.end());
    return clips;
}

}  // namespace qvt::vm
