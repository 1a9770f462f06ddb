/*
 * Turns the running game into one line of JSON: frame and time, scene, game nodes, a few globals,
 * the design and visible areas, the stored settings and the registered extra fields.
 * StateDump::write() opens the object, fills it in a fixed order from the director and the global
 * services, and ends with the fields of eng::StateFields. Numbers of type float go through
 * writeFloat(), which keeps the line valid JSON whatever the value is. The scene name and the node
 * list both rely on isGameClassName() to tell the game's own classes from others.
 */
#include "automation/state_dump.h"

#include <cmath>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/GlobalState.h"
#include "automation/class_name.h"
#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/services/settings_store.h"

namespace pelmora {

namespace {

// Walks the tree in drawing order: children with a negative z first, then the node itself, then
// the rest. With children at z -1, 0 and 2 the order is first child, node, second, third. Sorting
// beforehand is what lets one index split the list in two. A node whose class is not the game's
// adds no name, but its children are still visited.
void writeGameNodes(eng::JsonWriter& writer, eng::Node* node) {
    node->sortAllChildren();
    const std::vector<eng::Node*> children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        writeGameNodes(writer, children[i]);
    std::string name = nodeClassName(*node);
    if (isGameClassName(name)) writer.String(name.c_str());
    for (; i < children.size(); ++i) writeGameNodes(writer, children[i]);
}

}  // namespace

// Writes only the four members; the caller must have opened the object and must close it.
void StateDump::writeRect(eng::JsonWriter& writer, double x, double y, double w, double h) {
    writer.Key("x");
    writeFloat(writer, x);
    writer.Key("y");
    writeFloat(writer, y);
    writer.Key("w");
    writeFloat(writer, w);
    writer.Key("h");
    writeFloat(writer, h);
}

// JSON has no infinity or NaN, so these become null. Other values are narrowed to float and
// written as the text from shortestFloatText(), raw so that the writer does not format them again;
// Double() is the fallback when that text is empty.
void StateDump::writeFloat(eng::JsonWriter& writer, double value) {
    if (!std::isfinite(value)) {
        writer.Null();
        return;
    }
    const std::string text = eng::shortestFloatText(static_cast<float>(value));
    if (text.empty()) {
        writer.Double(value);
        return;
    }
    writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
}

// Prefers the scene's own class if it is the game's, then the first direct child whose class is,
// which covers a plain scene wrapping a game layer. Deeper nodes are not searched, and the scene's
// own class is the last resort. A null scene gives an empty string.
std::string StateDump::sceneName(const eng::Scene* scene) {
    if (!scene) return "";
    if (scene->isTransition()) return "transition";
    std::string own = nodeClassName(*scene);
    if (isGameClassName(own)) return own;
    for (const eng::Node* child : scene->getChildren()) {
        std::string name = nodeClassName(*child);
        if (isGameClassName(name)) return name;
    }
    return own;
}

std::string StateDump::write() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();

    rapidjson::StringBuffer buffer;
    eng::JsonWriter writer(buffer);
    writer.StartObject();

    writer.Key("frame");
    writer.Uint64(director->getTotalFrames());
    writer.Key("time");
    writeFloat(writer, director->getTotalTime());

    writer.Key("scene");
    if (scene) {
        std::string name = sceneName(scene);
        writer.String(name.c_str());
    } else {
        writer.Null();
    }

    writer.Key("nodes");
    writer.StartArray();
    // With no running scene the array stays empty and "scene" above is null, so both keys are
    // present either way.
    if (scene) writeGameNodes(writer, scene);
    writer.EndArray();

    writer.Key("globals");
    writer.StartObject();
    writer.Key("g_iLevel");
    writer.Int(g_iLevel);
    writer.Key("g_nPause");
    writer.Bool(g_nPause);
    writer.Key("g_bGameEnd");
    writer.Bool(g_bGameEnd);
    writer.Key("g_iCurTime");
    writer.Int(g_iCurTime);
    writer.EndObject();

    eng::Size design = director->getWinSize();
    writer.Key("design");
    writer.StartObject();
    writer.Key("w");
    writeFloat(writer, design.width);
    writer.Key("h");
    writeFloat(writer, design.height);
    writer.EndObject();

    eng::Vec2 origin = director->getVisibleOrigin();
    eng::Size visible = director->getVisibleSize();
    writer.Key("visible");
    writer.StartObject();
    writeRect(writer, origin.x, origin.y, visible.width, visible.height);
    writer.EndObject();

    writer.Key("store");
    writer.StartObject();
    for (const auto& [key, value] : eng::SettingsStore::getInstance()->keys()) {
        // A key is whatever the store file holds; JSON strings must be UTF-8.
        const std::string text = eng::utf8Escaped(key);
        writer.Key(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
        writer.Int(value);
    }
    writer.EndObject();

    for (const auto& [name, provider] : eng::StateFields::all()) {
        writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        // Measured after the key has been written, so that any growth comes from the provider's
        // value. A provider must write exactly one complete value, be it a number, an array or an
        // object.
        size_t before = buffer.GetSize();
        if (provider) provider(writer);
        // A provider that wrote nothing would leave a key without a value: the line would not
        // parse. Write null in its place.
        if (buffer.GetSize() == before) writer.Null();
    }

    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace pelmora
