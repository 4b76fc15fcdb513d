/*
 * Turns the figures of a lot run into plain text, one item per line in a fixed order, and collects
 * the persons of the VM's object table for it. The record must be filled before its text is built,
 * which leaves it unchanged.
 */
#include "app/lot/frame_report.h"

#include <cstdarg>
#include <cstdio>

#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The attribute lets the compiler check the arguments against the format string.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring call uses up args, so the writing call needs its own copy.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        // vsnprintf also writes a terminating null, so one extra byte is made and then cut off: 3
        // characters added to a string of 2 resize it to 6, then 5. An error or empty result
        // leaves out as it was.
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

}  // namespace

std::string FrameReport::text() const {
    std::string out = summary + "\n";
    appendf(out, "ticks %llu\n", static_cast<unsigned long long>(ticks));
    appendf(out, "shadows %zu\n", shadows);
    if (lighting)
        out += "lighting " + lighting->state + "; light sets " + std::to_string(lighting->lightSets) + "; lamps " +
               std::to_string(lighting->lamps) + "; point lights " + std::to_string(lighting->pointLights) + "\n";
    else
        out += "lighting static day\n";
    appendf(out, "censor %zu\n", censor);
    appendf(out, "live-ui %d windows %d drawn\n", liveUiWindows, liveUiDrawn);
    appendf(out, "ui-pause %s vm %u\n", pauseClicked ? "clicked" : "miss", static_cast<unsigned>(pauseWord));
    out += save + "\n";
    out += buy + "\n";
    out += build + "\n";
    if (movie)
        out += "movie " + movie->name + " " + std::to_string(movie->width) + "x" + std::to_string(movie->height) +
               " frame " + std::to_string(movie->frame) + "\n";
    else
        out += "movie none\n";
    out += "particles " + std::to_string(particles) + " effect " + (effect.empty() ? "none" : effect) + "\n";
    appendf(out, "audio %s frames %llu voices %zu\n", audioOn ? "on" : "off",
            static_cast<unsigned long long>(mixerFrames), voices);
    out += sound + "\n";
    // Without an MP3 result the line is left out altogether, whereas lighting and movie write a
    // fallback line.
    if (mp3) appendf(out, "mp3 %u Hz %u ch %.2f s peak %d\n", mp3->rate, mp3->channels, mp3->seconds, mp3->peak);
    appendf(out, "objects drawn %zu\n", objectsDrawn);
    appendf(out, "tavis drawn %zu\n", tavisDrawn);
    // The quotes keep an empty animation name visible as ''.
    for (const Tavi& tavi : tavis)
        appendf(out, "tavi %d %s at %.2f %.2f anim '%s'\n", tavi.id, tavi.name.empty() ? "?" : tavi.name.c_str(), tavi.x,
                tavi.y, tavi.animation.c_str());
    return out;
}

std::vector<FrameReport::Tavi> reportedTavis(const vm::VM& vm) {
    std::vector<FrameReport::Tavi> tavis;
    for (const vm::Object* object : vm.objectTable) {
        // Table slots can be null; the order of the table becomes the order in the report.
        if (!object || !object->isPerson()) continue;
        tavis.push_back({object->id, object->name(), object->x, object->y, object->animation.main.name});
    }
    return tavis;
}

}  // namespace qvt
