/*
 * Finds an object and a person from switch text, walks the object's menu for that person and
 * pushes the matching entry onto the person's queue. The result is a log line whether or not
 * anything was queued, and it lists the menu's entries so that a mistyped name can be corrected
 * from the log.
 */
#include "app/lot/vm_queue.h"

#include <cstdio>

#include "res/text_config.h"
#include "vm/interaction/interaction_menu.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {

std::string queueFromSwitch(vm::VM& vm, const std::string& value, const std::string& taviText) {
    // Only the first colon splits the text: "lamp:a:b" asks object "lamp" for the entry "a:b".
    const size_t colon = value.find(':');
    const std::string objectText = toLower(value.substr(0, colon));
    const std::string entryText = colon == std::string::npos ? std::string() : toLower(value.substr(colon + 1));

    const vm::Object* object = nullptr;
    for (const vm::Object* candidate : vm.objectTable) {
        if (!candidate || candidate->isPerson()) continue;
        const std::string name = candidate->name();
        if (name.empty()) continue;
        // An id must match in full but a name only in part. With the text "12", an earlier object
        // named "Sofa 12" wins over the object with id 12.
        if (std::to_string(candidate->id) == objectText || toLower(name).find(objectText) != std::string::npos) {
            object = candidate;
            break;
        }
    }
    const int16_t person = vm.objectFromText(taviText);

    std::string names;
    bool queued = false;
    bool matched = false;
    if (object && person != 0) {
        vm::MenuOptions options;
        options.language = 1;
        options.rounds = 100;
        for (const vm::InteractionName& entry : vm.menuInteractions(person, object->id, options)) {
            if (!names.empty()) names += ", ";
            names += entry.text;
            // The loop goes on after a match so that names holds the whole menu. Later entries
            // with the same text are not queued, even if the first could not be described.
            if (matched || toLower(entry.text) != entryText) continue;
            matched = true;
            if (auto described = vm.describeMenuInteraction(entry)) {
                described->callerId = person;
                vm.pushInteraction(person, *described);
                queued = true;
            }
        }
    }
    char head[64];
    // Only the id goes through the fixed buffer. The object's name, of any length, is appended as
    // a string.
    std::snprintf(head, sizeof head, " (object %d ", object ? object->id : 0);
    return "quolvet: --vm-queue " + value + ": " + (queued ? "queued" : "no such entry") + head +
           (object ? object->name() : std::string("-")) + ", Tavi " + std::to_string(person) + "; entries: " + names +
           ")\n";
}

}  // namespace qvt
