/*
 * Reads score definitions out of property sets and freshness tables out of tab-separated text, and
 * evaluates the curves the scores carry. Damaged input is tolerated rather than reported: missing
 * keys read as empty, unreadable numbers as 0, and rows with too few columns are dropped.
 * parseFreshnessScore also keeps tempo and step lengths at 1 or more, because the beat clock
 * divides by the one and counts down the other.
 */
#include "media/audio/ambience_score.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "res/text_config.h"

namespace qvt {
namespace {

std::string valueOf(const PropertySet& set, const char* key) {
    const auto it = set.find(key);
    return it == set.end() ? std::string() : it->second;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// With dropEmpty, "a,,b" gives two pieces, otherwise three; an empty text then still gives one
// empty piece.
std::vector<std::string> splitList(std::string_view text, char separator, bool dropEmpty) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty() || !dropEmpty) out.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

int textToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at INT_MAX + 1 keeps long digit runs from overflowing, yet leaves room
        // for -2147483648, whose magnitude is one above INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

AmbienceScore readAmbienceScore(const PropertySet& set) {
    AmbienceScore score;
    score.name = valueOf(set, "Name");
    score.enabled = splitList(valueOf(set, "EnabledPrimitiveIds"), ',', true);
    score.andPartition = splitList(valueOf(set, "ANDPartitionPrimitiveIds"), ',', true);
    score.notPartition = splitList(valueOf(set, "NOTPartitionPrimitiveIds"), ',', true);
    score.loopVolume = splitList(valueOf(set, "LoopVolumePrimitives"), ',', true);
    score.freshnessVolume = splitList(valueOf(set, "FreshnessVolumePrimitives"), ',', true);
    for (const auto& [key, value] : set) {
        // A key containing "curve", in whatever case, is a curve. It is stored lower-cased, so a
        // condition list finds it only by the lower-case spelling.
        const std::string lower = toLower(key);
        if (lower.find("curve") == std::string::npos) continue;
        std::vector<float> curve;
        // Empty pieces stay in as 0, so a gap cannot shift x values into y places: "0,,1,1" reads
        // as (0, 0), (1, 1).
        for (const std::string& piece : splitList(value, ',', false)) curve.push_back(std::strtof(piece.c_str(), nullptr));
        score.curves[lower] = std::move(curve);
    }
    score.ambientLoopName = valueOf(set, "AmbientLoopName");
    score.freshnessScoreName = valueOf(set, "FreshnessScoreName");
    return score;
}

std::optional<FreshnessScore> parseFreshnessScore(std::string_view text) {
    FreshnessScore table;
    size_t row = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if ((line.size() >= 7 && startsWith(line, "version")) || (line.size() >= 5 && startsWith(line, "calls")))
            continue;
        std::vector<std::string_view> columns;
        size_t from = 0;
        for (;;) {
            const size_t tab = line.find('\t', from);
            columns.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        if (columns.size() < 2) continue;
        // The first row with two or more columns is the header, holding volume and tempo, and
        // never becomes a step.
        if (row++ == 0) {
            table.volume = static_cast<float>(textToInt(columns[1]));
            table.tempo = std::max(columns.size() >= 8 ? textToInt(columns[7]) : 0, 1);
            continue;
        }
        if (columns.size() < 20) continue;
        FreshnessStep step;
        step.volume = static_cast<float>(textToInt(columns[1]));
        step.isStart = textToInt(columns[2]) != 0;
        step.pan = textToInt(columns[3]);
        step.beats = std::max(textToInt(columns[10]), 1);
        step.chance = textToInt(columns[13]);
        std::string sample(columns[19]);
        // A name such as "bird.xa" becomes "bird"; the length test keeps a bare ".xa" from turning
        // into an empty name.
        if (sample.size() >= 4 && toLower(sample.substr(sample.size() - 3)) == ".xa") sample.resize(sample.size() - 3);
        step.sample = std::move(sample);
        // Taken before the push, the size is the index this step is about to get.
        if (step.isStart) table.startRows.push_back(table.steps.size());
        table.steps.push_back(std::move(step));
    }
    if (table.steps.empty()) return std::nullopt;
    return table;
}

float evaluateCurve(const std::vector<float>& curve, float x) {
    // Halving drops an odd trailing number, which has no y to go with it.
    const size_t points = curve.size() / 2;
    if (points < 1) return 1.0f;
    if (x <= curve[0]) return curve[1];
    for (size_t i = 1; i < points; ++i) {
        const float xi = curve[2 * i], yi = curve[2 * i + 1];
        if (x <= xi) {
            const float x0 = curve[2 * i - 2], y0 = curve[2 * i - 1];
            // On (0, 0), (10, 1) an x of 2.5 gives 0 + 1 * 2.5 / 10 = 0.25. The earlier points
            // have been passed already, so x lies above x0 here.
            return xi > x0 ? y0 + (yi - y0) * (x - x0) / (xi - x0) : yi;
        }
    }
    return curve[2 * points - 1];
}

}  // namespace qvt
