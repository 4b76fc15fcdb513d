/*
 * Writes want fixtures as XML text by plain concatenation and wraps them as package resources.
 * Trees are written recursively, node by node, and the tuning document section by section;
 * definitions go through the project's property set writer instead. Attribute values and property
 * texts are escaped on the way, while element and attribute names are fixed in the code.
 */
#include "tests/support/want_document_builder.h"

#include "res/property_set.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "vm/interaction/want_library.h"

namespace qvt::test {
namespace {

std::string attribute(std::string_view name, std::string_view value) {
    // Starts with a space, so calls can be chained directly after an element's name.
    return " " + std::string(name) + "=\"" + xmlEscape(value) + "\"";
}

void appendProperties(std::string& out, const WantProperties& properties) {
    out += "<cVXPropertySetString>";
    // Order and repeated keys are kept as given, and each value is written as a string whatever it
    // holds.
    for (const auto& [key, value] : properties) {
        out += "<AnyString" + attribute("key", key) + ">" + xmlEscape(value) + "</AnyString>";
    }
    out += "</cVXPropertySetString>";
}

void appendNode(std::string& out, const WantNodeDoc& node) {
    out += "<wantNode>";
    appendProperties(out, node.properties);
    for (const WantAds& ads : node.ads) {
        out += "<ads" + attribute("key", ads.kind) + attribute("weight", std::to_string(ads.weight)) +
               attribute("superZero", ads.superZero ? "true" : "false") + ">";
        // Only flags that are set appear; one that is not listed is absent, not written as false.
        for (const std::string& flag : ads.flags) out += "<bool" + attribute("key", flag) + attribute("value", "true") + "/>";
        if (ads.range) {
            out += "<range" + attribute("min", std::to_string(ads.range->first)) +
                   attribute("max", std::to_string(ads.range->second));
            // The index is an attribute of the range, so an index given without a range is not
            // written.
            if (ads.index) out += attribute("index", std::to_string(*ads.index));
            out += "/>";
        }
        out += "</ads>";
    }
    // A leaf has no "children" element, rather than an empty one.
    if (!node.children.empty()) {
        out += "<children>";
        // Calls itself for each child, so the nesting of the XML and the depth of the calls follow
        // the fixture's tree.
        for (const WantNodeDoc& child : node.children) appendNode(out, child);
        out += "</children>";
    }
    out += "</wantNode>";
}

// The braces choose the range constructor, as string iterators cannot become bytes of a list.
std::vector<uint8_t> bytesOfText(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::string wantTreeXml(const WantTreeDoc& tree) {
    std::string out = "<?xml version=\"1.0\"?>\n<tree";
    // An empty version leaves the attribute out, which lets a fixture describe a tree without one;
    // by default 5 is written.
    if (tree.version) out += attribute("version", std::to_string(*tree.version));
    out += ">";
    appendProperties(out, tree.properties);
    // Without a root the document still has its property set.
    if (tree.root) appendNode(out, *tree.root);
    out += "</tree>\n";
    return out;
}

std::string wantTuningXml(const WantTuningDoc& tuning) {
    // The five sections are written even when their lists are empty, so a default fixture gives a
    // complete skeleton.
    std::string out = "<?xml version=\"1.0\"?>\n<wantSimulator><levels>";
    for (const WantTuningDoc::Age& age : tuning.ages) {
        out += "<age" + attribute("name", age.name) + ">";
        for (const auto& [name, score] : age.levels) {
            out += "<level" + attribute("name", name) + attribute("score", std::to_string(score)) + "/>";
        }
        out += "</age>";
    }
    out += "</levels><categories>";
    for (const WantTuningDoc::Category& c : tuning.categories) {
        out += "<category" + attribute("id", std::to_string(c.id)) + attribute("name", c.name) +
               attribute("primaryIcon", std::to_string(c.primaryIcon)) +
               attribute("secondaryIcon", std::to_string(c.secondaryIcon)) + "/>";
    }
    out += "</categories><skills>";
    for (const auto& [id, name] : tuning.skills) {
        out += "<skill" + attribute("id", std::to_string(id)) + attribute("name", name) + "/>";
    }
    out += "</skills><careers>";
    for (const auto& [id, name] : tuning.careers) {
        out += "<career" + attribute("id", std::to_string(id)) + attribute("name", name) + "/>";
    }
    out += "</careers><lifetimeGoals>";
    for (const auto& [name, guids] : tuning.lifetimeGoals) {
        out += "<group" + attribute("name", name) + ">";
        // Guids are written in decimal and unsigned: 0x80000000 becomes 2147483648, not a negative
        // number.
        for (const uint32_t guid : guids) out += "<want" + attribute("guid", std::to_string(guid)) + "/>";
        out += "</group>";
    }
    out += "</lifetimeGoals></wantSimulator>\n";
    return out;
}

std::vector<uint8_t> wantDefinitionBytes(const WantProperties& properties) {
    PropertySet set;
    // A repeated key keeps its last value here, unlike in a tree's properties, where both are
    // written.
    for (const auto& [key, value] : properties) set.insert_or_assign(key, value);
    return writePropertySetXml(set);
}

std::vector<PackageResource> wantsResources(const WantsData& data) {
    std::vector<PackageResource> resources;
    // One counter runs through definitions and trees: with two definitions the first tree has
    // instance 3. Adding a definition therefore moves the instances of the trees.
    uint32_t instance = 1;
    for (const WantProperties& definition : data.definitions) {
        resources.push_back({{wants::kWantDefinitionType, 0, instance++, 0}, wantDefinitionBytes(definition)});
    }
    for (const WantTreeDoc& tree : data.trees) {
        resources.push_back({{wants::kWantTreeType, 0, instance++, 0}, bytesOfText(wantTreeXml(tree))});
    }
    // Without tuning no resource is made, so a package that lacks the document can be tested.
    if (data.tuning) {
        resources.push_back({{type::UI, wants::kTuningGroup, wants::kTuningInstance, 0},
                             bytesOfText(wantTuningXml(*data.tuning))});
    }
    return resources;
}

}  // namespace qvt::test
